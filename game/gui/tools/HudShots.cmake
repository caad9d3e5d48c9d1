# Draws the race HUD frame of hudbench twice, with the GL layer's heap tuning on and off,
# and fails unless both runs succeed, the picture shows something and the two pictures are
# the same byte for byte.
#   cmake -DHUDBENCH=<program> -DOUT=<picture folder> -P HudShots.cmake   (run where data/ is)
file(MAKE_DIRECTORY ${OUT})
foreach(run on off)
  set(args --frames 30 --shot ${OUT}/hud-${run}.bmp)
  if(run STREQUAL "off")
    list(APPEND args --default-heap)
  endif()
  file(REMOVE ${OUT}/hud-${run}.bmp)
  execute_process(COMMAND ${HUDBENCH} ${args} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT EXISTS ${OUT}/hud-${run}.bmp)
    message(FATAL_ERROR "hudbench ${args}: exit ${result}\n${out}${err}")
  endif()
endforeach()
# A black frame would compare equal too: the HUD must have drawn (the pixel rows follow the
# 54-byte header; the clear colour is black).
file(READ ${OUT}/hud-on.bmp pixels OFFSET 54 HEX)
string(REGEX REPLACE "0" "" lit "${pixels}")
string(LENGTH "${lit}" litDigits)
if(litDigits LESS 10000)
  message(FATAL_ERROR "the HUD picture is (nearly) black: ${litDigits} non-zero hex digits")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/hud-on.bmp ${OUT}/hud-off.bmp RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the HUD pictures with the heap tuning on and off differ")
endif()
message(STATUS "the HUD pictures with the heap tuning on and off are the same")
