# Plays an arcade championship with one seed, then the same championship in two processes:
# saved after race 2, and continued from that saved game in a new process. Every run must
# succeed; the uninterrupted run must race every circuit with the player alone in qualifying
# and the full field in the race and name the season-end screen; the first part must print
# what the uninterrupted run printed up to its race 3, and the continued part from there on
# (the final standings included) what the uninterrupted run printed from its race 3.
#   cmake -DRACERUN=<program> -DCIRCUITS=<n> -DLAPS=<n> -DSEED=<s> -DGEN=<file> -P Championship.cmake
set(common --game championship --circuits ${CIRCUITS} --laps ${LAPS} --seed ${SEED} --gen ${GEN} --player-level 1)
# The saved game goes into the profile's first free slot: none is there before.
file(REMOVE_RECURSE Save)
set(args1 "")
set(args2 --save-after 2)
set(args3 --load 0 --races-played 2)
foreach(run 1 2 3)
  execute_process(COMMAND ${RACERUN} ${common} ${args${run}}
                  RESULT_VARIABLE result${run} OUTPUT_VARIABLE out${run} ERROR_VARIABLE err${run})
  message(STATUS "run ${run}: exit ${result${run}}\n${out${run}}${err${run}}")
  if(NOT result${run} EQUAL 0)
    message(FATAL_ERROR "racerun failed (run ${run})")
  endif()
endforeach()
set(expected_lines "championship: ${CIRCUITS} circuits, qualifying 1 laps" "qualifying: 1 kart(s), 1 laps"
                   "race: 8 karts, ${LAPS} laps" "standings:" "season end: ")
# A player who must race a class again (the stay screen at its end) ends the run there;
# with this seed that is the last class, so every circuit is raced.
list(APPEND expected_lines "circuit ${CIRCUITS}/${CIRCUITS}:")
foreach(expected IN LISTS expected_lines)
  string(FIND "${out1}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the report lacks \"${expected}\"")
  endif()
endforeach()

# Where the nth race's report begins ("circuit k/n: ..." at the start of a line); -1 if none.
function(race_start text n result)
  set(at -1)
  set(rest "${text}")
  set(offset 0)
  foreach(i RANGE 1 ${n})
    string(FIND "${rest}" "\ncircuit " found)
    if(found EQUAL -1)
      set(${result} -1 PARENT_SCOPE)
      return()
    endif()
    math(EXPR at "${offset} + ${found} + 1")
    math(EXPR skip "${found} + 1")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    math(EXPR offset "${offset} + ${skip}")
  endforeach()
  set(${result} ${at} PARENT_SCOPE)
endfunction()

# The saved part: the uninterrupted report up to its third race, then the save.
race_start("${out1}" 3 third)
string(FIND "${out2}" "saved after race 2 into slot 0 of " saved)
if(third EQUAL -1 OR saved EQUAL -1)
  message(FATAL_ERROR "the championship has no third race, or the second run did not save after race 2")
endif()
string(SUBSTRING "${out1}" 0 ${third} head1)
string(SUBSTRING "${out2}" 0 ${saved} head2)
if(NOT head1 STREQUAL head2)
  message(FATAL_ERROR "the run saved after race 2 printed another report up to there than the uninterrupted run")
endif()
# The continued part: from the third race to the end, the same as the uninterrupted run.
string(SUBSTRING "${out1}" ${third} -1 tail1)
race_start("${out3}" 1 first3)
if(first3 EQUAL -1)
  message(FATAL_ERROR "the continued run raced nothing")
endif()
string(SUBSTRING "${out3}" ${first3} -1 tail3)
if(NOT tail1 STREQUAL tail3)
  message(FATAL_ERROR "the championship continued in a new process ended otherwise than the uninterrupted one")
endif()
