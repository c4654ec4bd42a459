# Helpers shared by every folder's CMakeLists.

# qor_library(<target> [DEPS lib...]): one static library from the *.cpp of
# the calling folder (and its subfolders).
function(qor_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# qor_link_resources(<target>): every executable links the embedded resource
# table once; generator tools link qor_resources_none instead.
function(qor_link_resources target)
  set_property(GLOBAL APPEND PROPERTY QOR_RESOURCE_USERS ${target})
endfunction()

# qor_plain_test_code(<target>): in the sanitized builds, test code is
# compiled unoptimized and without the fuzzers' coverage counters: it then
# compiles in a third of the time, while the code under test keeps both
# (and the sanitizers check the test code all the same).
function(qor_plain_test_code target)
  if(QOR_SANITIZE OR QOR_FUZZ)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  if(QOR_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# qor_test(<name> DIR <folder under tests/> [RECURSE] DEPS lib...): one GoogleTest
# executable from the *.cpp of that folder (RECURSE: and of its sub-folders),
# registered with CTest.
function(qor_test name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qor_testenv GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Test code is mostly assertions and fixtures: optimizing it costs a third
  # of the build's compile time and buys little, while the code under test
  # keeps the build's optimization.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  qor_plain_test_code(${name})
  # Every test program is compiled alike, so they share one precompiled
  # GoogleTest: its headers cost each batch of tests about four seconds.
  get_property(pch_owner GLOBAL PROPERTY QOR_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    set_property(GLOBAL PROPERTY QOR_TEST_PCH_OWNER ${name})
  endif()
  # Lets ccache keep what uses the precompiled header (with its sloppiness
  # pch_defines,time_macros, which ./run-tests sets).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fpch-preprocess)
  endif()
  qor_link_resources(${name})
  if(QOR_TEST_SHARDS GREATER 0)
    # A few processes per executable instead of one per test: each process
    # start (loading, relocating, a sanitizer's set-up) costs more than most
    # tests, a second of processor time under the address checker.
    math(EXPR last "${QOR_TEST_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}.shard${i} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name}.shard${i} PROPERTIES TIMEOUT 900 LABELS unit
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${QOR_TEST_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES TIMEOUT 600 LABELS unit)
  endif()
endfunction()

# qor_resource(<NAME> <file> [DEPENDS target...]): embed a file produced at
# build time under a resource name.
function(qor_resource name file)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QOR_EXTRA_RESOURCES "${name}=${file}")
  if(ARG_DEPENDS)
    set_property(GLOBAL APPEND PROPERTY QOR_EXTRA_RESOURCE_DEPS ${ARG_DEPENDS} ${file})
  endif()
endfunction()
