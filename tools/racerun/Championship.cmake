# Plays an arcade championship twice with one seed: both runs must succeed, print the same
# report, race every circuit with the player alone in qualifying and the full field in the
# race, and name the season-end screen.
#   cmake -DRACERUN=<program> -DCIRCUITS=<n> -DLAPS=<n> -DSEED=<s> -DGEN=<file> -P Championship.cmake
foreach(run 1 2)
  execute_process(COMMAND ${RACERUN} --game championship --circuits ${CIRCUITS} --laps ${LAPS} --seed ${SEED}
                          --gen ${GEN} --player-level 1
                  RESULT_VARIABLE result${run} OUTPUT_VARIABLE out${run} ERROR_VARIABLE err${run})
  message(STATUS "run ${run}: exit ${result${run}}\n${out${run}}${err${run}}")
endforeach()
if(NOT result1 EQUAL 0 OR NOT result2 EQUAL 0)
  message(FATAL_ERROR "racerun failed")
endif()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "the two championships with seed ${SEED} printed different reports")
endif()
set(expected_lines "championship: ${CIRCUITS} circuits, qualifying 1 laps" "qualifying: 1 kart(s), 1 laps"
                   "race: 8 karts, ${LAPS} laps" "standings:" "season end: ")
# A player who must race the first class again (the stay screen at its end) ends the run
# there; otherwise every circuit is raced.
string(FIND "${out1}" "season end: " first_end)
string(FIND "${out1}" "season end: container_championship_stay_category" stay)
if(first_end EQUAL -1 OR NOT stay EQUAL first_end)
  list(APPEND expected_lines "circuit ${CIRCUITS}/${CIRCUITS}:")
endif()
foreach(expected IN LISTS expected_lines)
  string(FIND "${out1}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the report lacks \"${expected}\"")
  endif()
endforeach()
