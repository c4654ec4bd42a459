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

# qor_test_compile_options(<target>): how test code is compiled; the
# precompiled header's target and every test program alike.
function(qor_test_compile_options target)
  target_compile_definitions(${target} PRIVATE
    QOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Test code is mostly assertions and fixtures: optimizing it costs a third
  # of the build's compile time and buys little, while the code under test
  # keeps the build's optimization.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  qor_plain_test_code(${target})
  # Lets ccache keep what uses the precompiled header (with its sloppiness
  # pch_defines,time_macros, which ./run-tests sets).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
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
  # Every test program is compiled alike, so they share one precompiled
  # GoogleTest: its headers cost each batch of tests about four seconds. A
  # small target of its own makes it, so that building one test program
  # builds no other.
  if(NOT TARGET qor_test_pch)
    set(pch_src ${CMAKE_BINARY_DIR}/generated/qor_test_pch.cpp)
    file(CONFIGURE OUTPUT ${pch_src} CONTENT "// The precompiled GoogleTest of the test programs.\n")
    add_library(qor_test_pch OBJECT ${pch_src})
    target_link_libraries(qor_test_pch PRIVATE qor_testenv GTest::gtest GTest::gmock)
    qor_test_compile_options(qor_test_pch)
    target_precompile_headers(qor_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${name} REUSE_FROM qor_test_pch)
  qor_test_compile_options(${name})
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
