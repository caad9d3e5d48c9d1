# Draws the race HUD frame of hudbench with every way of saving work on, then with each one
# off and with all off, and fails unless every run succeeds and the picture shows something.
# Every way but the 8-bit shading leaves the picture as it is: runs without 8-bit shading
# (or what it needs: no idle depth or alpha test, no z-buffer) are the same byte for byte as
# the one without it alone, the other exact ways the same as the one with every way on. The
# 8-bit shading rounds its own way: the picture without it, and the ones without the scissor
# to visible texels (which moves where its spans start) and without the atlas of small
# textures (whose mapped coordinates round a filter weight the other way now and then), are
# within 6 levels per channel of the one with every way on.
#   cmake -DHUDBENCH=<program> -DOUT=<picture folder> -P HudShots.cmake   (run where data/ is)
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
file(MAKE_DIRECTORY ${OUT})
set(ways frame-memory idle-depth idle-alpha-test transparent-border group-polygons present-thread depth-on-use
    eight-bit-shading texture-atlas steady-pointers)
# The ways without which the 8-bit shading does not take place.
set(full_shading eight-bit-shading idle-depth idle-alpha-test depth-on-use off)
set(near_on eight-bit-shading transparent-border texture-atlas)
string(REPLACE ";" "," all "${ways}")
foreach(run on ${ways} off)
  set(args --frames 30 --shot ${OUT}/hud-${run}.bmp)
  if(run STREQUAL "off")
    list(APPEND args --without ${all})
  elseif(NOT run STREQUAL "on")
    list(APPEND args --without ${run})
  endif()
  if(run IN_LIST near_on)
    list(APPEND args --against ${OUT}/hud-on.bmp --tolerance 6)
  endif()
  file(REMOVE ${OUT}/hud-${run}.bmp)
  execute_process(COMMAND ${HUDBENCH} ${args} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT EXISTS ${OUT}/hud-${run}.bmp)
    message(FATAL_ERROR "hudbench ${args}: exit ${result}\n${out}${err}")
  endif()
  if(run IN_LIST near_on)
    string(REGEX MATCH "[^\n]*against[^\n]*" compared "${out}")
    message(STATUS "${compared}")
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
foreach(run ${ways} off)
  if(run IN_LIST full_shading)
    set(reference eight-bit-shading)
  elseif(run IN_LIST near_on)
    continue()
  else()
    set(reference on)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/hud-${reference}.bmp ${OUT}/hud-${run}.bmp
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "hud-${run}.bmp differs from hud-${reference}.bmp")
  endif()
endforeach()
message(STATUS "the HUD pictures with each way of saving work on and off are the same")
