# Helpers shared by every subsystem folder.

# velmarp_subsystem_library(<target> [LINKS <deps>...])
# Builds one static library from every source under the calling folder.
# New files are picked up at build time without editing this file.
function(velmarp_subsystem_library target)
  cmake_parse_arguments(ARG "" "" "LINKS;PUBLIC_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${target} PRIVATE <QString> <QDateTime> <QVariant> <vector> <string> <optional> <memory>)
endfunction()

# velmarp_test_program(<target> SOURCES_DIR <dir> LINKS <libs>...
#                      [LABELS <labels>...] [ENVIRONMENT <k=v>...] [FIXTURES <names>...]
#                      [FILTER <gtest filter>] [PREFIX <test name prefix>])
# One GoogleTest program per subsystem; every test case becomes one CTest test.
function(velmarp_test_program target)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp ${ARG_SOURCES_DIR}/*.h)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE velmarp_test_support ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <QString> <QDateTime>)
endfunction()

# velmarp_discover_tests(<target> [PREFIX p] [FILTER f] [LABELS l...] [FIXTURES f...] [ARGS a...])
# Registers every test case of a program as one CTest test. ARGS go to the
# program (e.g. --locale-pass); a list-valued ENVIRONMENT does not survive
# gtest_discover_tests on CMake 3.25, so test programs take switches instead.
function(velmarp_discover_tests target)
  cmake_parse_arguments(ARG "" "PREFIX;FILTER" "LABELS;FIXTURES;ARGS" ${ARGN})
  # A hang detector, not a measure: long enough for a machine busy with other builds.
  set(props TIMEOUT 600)
  if(ARG_LABELS)
    list(LENGTH ARG_LABELS n)
    if(n GREATER 1)
      message(FATAL_ERROR "velmarp_discover_tests: give one label")
    endif()
    list(APPEND props LABELS ${ARG_LABELS})
  endif()
  if(ARG_FIXTURES)
    list(LENGTH ARG_FIXTURES n)
    if(n GREATER 1)
      message(FATAL_ERROR "velmarp_discover_tests: give one fixture")
    endif()
    list(APPEND props FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  set(extra)
  if(ARG_FILTER)
    list(APPEND extra TEST_FILTER "${ARG_FILTER}")
  endif()
  if(ARG_ARGS)
    list(APPEND extra EXTRA_ARGS ${ARG_ARGS})
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_PREFIX}"
    ${extra}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
