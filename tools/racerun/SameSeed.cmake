# Runs the race runner twice with one seed and fails unless both runs print the same
# classification and both succeed.
#   cmake -DRACERUN=<program> -DTRACK=<stem> -DLAPS=<n> -DSEED=<s> -P SameSeed.cmake
foreach(run 1 2)
  execute_process(COMMAND ${RACERUN} --track ${TRACK} --laps ${LAPS} --karts 8 --seed ${SEED}
                  RESULT_VARIABLE result${run} OUTPUT_VARIABLE out${run} ERROR_VARIABLE err${run})
  message(STATUS "run ${run}: exit ${result${run}}\n${out${run}}${err${run}}")
endforeach()
if(NOT result1 EQUAL 0 OR NOT result2 EQUAL 0)
  message(FATAL_ERROR "racerun failed")
endif()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "the two runs with seed ${SEED} printed different records")
endif()
