# Copies the build's data folder SOUNDS beside the program: the committed text data the
# data set target already copied there and everything it generated (sounds, tracks, karts,
# animations, textures); settings.cfg only when TARGET has none yet (it is the player's).
file(GLOB_RECURSE generated RELATIVE ${SOUNDS} ${SOUNDS}/*)
foreach(f IN LISTS generated)
  if((f STREQUAL "settings.cfg" AND EXISTS ${TARGET}/settings.cfg) OR f MATCHES "^\\.stamps/")
    continue()
  endif()
  get_filename_component(dir ${TARGET}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SOUNDS}/${f} ${TARGET}/${f} ONLY_IF_DIFFERENT)
endforeach()
# The follow cameras read their ideal offsets from the working folder, beside "data".
if(EXISTS ${SOURCE}/configCamera.txt)
  get_filename_component(parent ${TARGET} DIRECTORY)
  file(COPY_FILE ${SOURCE}/configCamera.txt ${parent}/configCamera.txt ONLY_IF_DIFFERENT)
endif()
# The bitmap fonts' folder lies beside "data" too.
get_filename_component(fonts ${SOUNDS} DIRECTORY)
if(EXISTS ${fonts}/fonts)
  get_filename_component(parent ${TARGET} DIRECTORY)
  file(GLOB font_files RELATIVE ${fonts}/fonts ${fonts}/fonts/*)
  file(MAKE_DIRECTORY ${parent}/fonts)
  foreach(f IN LISTS font_files)
    file(COPY_FILE ${fonts}/fonts/${f} ${parent}/fonts/${f} ONLY_IF_DIFFERENT)
  endforeach()
endif()
