# One library target per directory: its sources are the .cpp files of that
# directory (not of its sub-directories, which are targets of their own).
set(KORVEX_PCH_STD <string> <vector> <map> <memory> <functional> <cstdint> <stdexcept> <mutex> <algorithm>)

function(korvex_library name kind)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} ${kind} ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${name} PRIVATE ${KORVEX_PCH_STD} ${ARGN})
endfunction()

# One test executable per test directory; each test is its own CTest test.
function(korvex_test_dir name)
  cmake_parse_arguments(T "JVM" "LOCK_FILTER" "LIBS;LOCK;PCH" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/testrun.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> ${KORVEX_PCH_STD} ${T_PCH})
  # JVM: the tests embed a JVM or start java, whose heap outlives the exit.
  if(KORVEX_SANITIZE AND NOT T_JVM)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${KORVEX_LEAK_LAUNCHER}")
  endif()
  # One value per property: a list would be split into further property names.
  # The run's temporary directory (tests/testrun.cpp) goes at the run's end.
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
             ENVIRONMENT_MODIFICATION "KORVEX_TEST_BUILD_DIR=set:${CMAKE_BINARY_DIR}"
             FIXTURES_REQUIRED korvex_testtmp
             # A hung test fails on its own instead of holding the run.
             TIMEOUT 600)
  # LOCK_FILTER (a GoogleTest filter) gives the lock to the matching tests only.
  if(T_LOCK AND T_LOCK_FILTER)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${T_LOCK_FILTER}" PROPERTIES ${_props})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${T_LOCK_FILTER}"
                         PROPERTIES ${_props} RESOURCE_LOCK ${T_LOCK})
    return()
  endif()
  if(T_LOCK)
    list(APPEND _props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${_props})
endfunction()
