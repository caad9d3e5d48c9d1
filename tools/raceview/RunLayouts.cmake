# Runs the race viewer on every track layout of the data folder (the short "-court" and
# long "-long" layouts of the sites) for a few frames, writing each last frame as a
# picture. Fails on a viewer that fails or prints a load error.
#   cmake -DRACEVIEW=<program> -DDATA=<data folder> -DOUT=<picture folder> -P RunLayouts.cmake
file(GLOB layouts RELATIVE ${DATA}/circuits ${DATA}/circuits/*-court.SECTO ${DATA}/circuits/*-long.SECTO)
if(NOT layouts)
  message(FATAL_ERROR "no track layouts in ${DATA}/circuits")
endif()
file(MAKE_DIRECTORY ${OUT})
set(failed "")
foreach(file IN LISTS layouts)
  string(REGEX REPLACE "\\.SECTO$" "" stem ${file})
  execute_process(COMMAND ${RACEVIEW} --track ${stem} --frames 4 --shot ${OUT}/${stem}.bmp
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR err MATCHES "LOAD ERROR" OR out MATCHES "LOAD ERROR" OR NOT EXISTS ${OUT}/${stem}.bmp)
    message(SEND_ERROR "raceview on ${stem}: exit ${result}\n${out}${err}")
    list(APPEND failed ${stem})
  else()
    message(STATUS "raceview on ${stem}: ok")
  endif()
endforeach()
list(LENGTH layouts count)
if(failed)
  message(FATAL_ERROR "raceview failed on: ${failed}")
endif()
message(STATUS "raceview ran on ${count} layouts")
