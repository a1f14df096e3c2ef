# add_wine_gtest(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [LABELS <l...>] [DESKTOP])
# One GoogleTest program, one CTest entry, run under Wine through the
# cross-compiling emulator. Does nothing when tests are not built.
#
# TIMEOUT is the program's stall limit, a few times its time in a parallel
# run on a loaded machine (default 60 s): past it the emulator reports the
# test case and the threads' backtraces and ends the program (WINE_RUN_TIMEOUT
# in scripts/wine-env.sh). The i686 tree's programs run in an emulated
# machine, several times slower: its limits are scaled.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(WINE_STALL_SCALE 8)
else()
  set(WINE_STALL_SCALE 1)
endif()

# wine_test_limit(<test> <stall limit s> [<whole s>]): the limits of a test
# run through wine_run_program: each program it runs is ended after the stall
# limit, and CTest ends the whole test after <whole> seconds, by default the
# stall limit and the time the report takes.
function(wine_test_limit test limit)
  if(ARGC GREATER 2)
    set(whole ${ARGV2})
  else()
    math(EXPR whole "${limit} + 120")
  endif()
  math(EXPR limit "${limit} * ${WINE_STALL_SCALE}")
  math(EXPR whole "${whole} * ${WINE_STALL_SCALE}")
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT WINE_RUN_TIMEOUT=${limit})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${whole})
endfunction()

if(NOT PROJECT_BUILD_TESTS)
  function(add_wine_gtest name)
  endfunction()
  return()
endif()

# GoogleTest, cross-built from Debian's sources as part of the tree.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
foreach(_t gtest gtest_main)
  target_compile_options(${_t} PRIVATE -w)
endforeach()

# DESKTOP: the program moves the mouse, clicks or takes the focus. A test run
# has one desktop (one X display), so such programs never run at the same
# time: they share the CTest resource lock "wine_desktop". They also run in
# a Wine prefix apart from the other programs' (wine_env_desktop in
# scripts/wine-env.sh), whose server would otherwise send them mouse moves
# the other programs' windows cause.
function(add_wine_gtest name)
  cmake_parse_arguments(ARG "DESKTOP" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest_main gtest)
  # The class library's test helpers shared by every module's tests.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/classlib/tests)
  set_target_properties(${name} PROPERTIES SUFFIX ".exe")
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  wine_test_limit(${name} ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_DESKTOP)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_desktop)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT WINE_RUN_DESKTOP=1)
  endif()
endfunction()
