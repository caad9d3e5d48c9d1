# Helpers that every folder's CMakeLists.txt uses.
#
# kart_library(<target> [DEPS <targets...>] [PKG <imported targets...>])
#   One static library from the *.cpp and *.c files of the calling folder (not its
#   subfolders). Includes are written from the repository root
#   ("engine/core/NiObject.h"), so the root is on every include path. With KART_FUZZ the
#   library is instrumented for the fuzz targets' coverage.
#
# kart_fuzz_target(<executable>)
#   A libFuzzer target made with add_executable: its own sources are instrumented and it
#   links libFuzzer's main (the sanitizers come with KART_FUZZ for everything).
#
# kart_tests(<library> [GL] [LIBS <targets...>])
#   One GoogleTest program from <folder>/tests/*.cpp, registered with CTest under the
#   library's name. The test environment is headless. GL marks programs that create an
#   OpenGL context: Mesa's driver modules leak at unload, so leak detection is off there.
#   A test program that links game_net searches for servers on loopback only.
#
# kart_unity_alone(<sources...>)
#   In a unity build (CMAKE_UNITY_BUILD, which CI turns on) these sources of the calling
#   folder are compiled on their own, not batched with the target's other files: each
#   defines a file-local name (or includes a header) that clashes with another file of the
#   same target once both are in one translation unit.
#
# kart_test_program(<executable>)
#   What kart_tests gives its programs, for test executables made otherwise: the loopback
#   server search when the executable links game_net.

function(kart_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PKG})
    if(KART_FUZZ)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PKG})
  endif()
endfunction()

function(kart_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(kart_fuzz_target exe)
  target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
  target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
endfunction()

set(KART_TEST_ENV
  SDL_VIDEODRIVER=offscreen
  SDL_AUDIODRIVER=dummy
  ALSOFT_DRIVERS=null
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# Sets <result> to TRUE when <target> links <wanted>, directly or through its libraries.
function(kart_target_links result target wanted)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND queue ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(kart_test_program exe)
  kart_target_links(uses_net ${exe} game_net)
  if(uses_net AND TARGET game_net_test_loopback)
    target_link_libraries(${exe} PRIVATE game_net_test_loopback)
  endif()
endfunction()

function(kart_tests library)
  if(NOT KART_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GL" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe ${library}_tests)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${library} ${ARG_LIBS} GTest::gtest GTest::gtest_main
                        GTest::gmock)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  kart_test_program(${exe})
  add_test(NAME ${library} COMMAND ${exe})
  # Its own single-instance locks: a test never meets a running game or another test.
  set(env ${KART_TEST_ENV} KART_INSTANCE_TAG=${library})
  if(ARG_GL)
    list(APPEND env ASAN_OPTIONS=detect_leaks=0)
  endif()
  set_tests_properties(${library} PROPERTIES
    ENVIRONMENT "${env}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TIMEOUT 600)
endfunction()
