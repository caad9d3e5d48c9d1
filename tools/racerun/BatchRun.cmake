# Runs the batch list twice with one seed on a copy of the reference times: the second run
# finds no faster lap and leaves the file as the first run wrote it.
#   cmake -DRACERUN=<program> -DLAPS=<n> -DSEED=<s> -DREFERENCE=<data file> -DCOPY=<file> -P BatchRun.cmake
configure_file(${REFERENCE} ${COPY} COPYONLY)
foreach(run 1 2)
  execute_process(COMMAND ${RACERUN} --game batch --laps ${LAPS} --seed ${SEED} --aiqualifs ${COPY}
                  RESULT_VARIABLE result${run} OUTPUT_VARIABLE out${run} ERROR_VARIABLE err${run})
  message(STATUS "run ${run}: exit ${result${run}}\n${out${run}}${err${run}}")
  file(READ ${COPY} times${run})
endforeach()
if(NOT result1 EQUAL 0 OR NOT result2 EQUAL 0)
  message(FATAL_ERROR "racerun failed")
endif()
string(FIND "${out1}" "run 4/4:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the batch did not run its four runs")
endif()
string(FIND "${out2}" "faster, kept" at)
if(NOT at EQUAL -1 OR NOT times1 STREQUAL times2)
  message(FATAL_ERROR "the second run changed reference times without a faster lap")
endif()
