# Runs the race runner twice with one seed and one key list and fails unless both runs
# write the same trace of kart 0, byte for byte, and print the same report.
#   cmake -DRACERUN=<program> -DTRACK=<stem> -DSEED=<s> -DKEYS=<list> -DSECONDS=<s> -DFPS=<f> -P SameKeysTrace.cmake
foreach(run 1 2)
  file(REMOVE trace${run}.csv)
  execute_process(COMMAND ${RACERUN} --track ${TRACK} --karts 4 --seed ${SEED} --keys ${KEYS}
                          --seconds ${SECONDS} --fps ${FPS} --trace trace${run}.csv
                  RESULT_VARIABLE result${run} OUTPUT_VARIABLE out${run} ERROR_VARIABLE err${run})
  message(STATUS "run ${run}: exit ${result${run}}\n${out${run}}${err${run}}")
endforeach()
if(NOT EXISTS trace1.csv OR NOT EXISTS trace2.csv)
  message(FATAL_ERROR "racerun wrote no trace")
endif()
file(READ trace1.csv trace1)
file(READ trace2.csv trace2)
string(LENGTH "${trace1}" length)
if(length LESS 1000)
  message(FATAL_ERROR "the trace is too short to compare (${length} bytes)")
endif()
if(NOT trace1 STREQUAL trace2)
  message(FATAL_ERROR "the two runs with seed ${SEED} and keys ${KEYS} wrote different traces")
endif()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "the two runs with seed ${SEED} and keys ${KEYS} printed different reports")
endif()
