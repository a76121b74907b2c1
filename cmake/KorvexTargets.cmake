# One library target per directory: its sources are the .cpp files of that
# directory (not of its sub-directories, which are targets of their own).
set(KORVEX_PCH_STD <string> <vector> <map> <memory> <functional> <cstdint> <stdexcept> <mutex> <algorithm>)
# The Qt headers most sources use, for the targets of Qt's kind. The whole
# of <QtWidgets> made a 300 MB header, and loading it cost a compile more
# processor time than parsing that source's own Qt headers.
set(KORVEX_PCH_QT <QApplication> <QWidget> <QPainter> <QLineEdit> <QPushButton> <QLabel> <QDialog> <QTimer>
    <QAction> <QImage>)

# Precompiled headers are made once per kind of target and reused by every
# target of that kind: a copy per target cost 70 to 400 MB of disk and a
# compile each. GCC uses a reused header only where the compile agrees with
# the one that made it (position-independent code, optimisation, the macros
# the headers test, symbol visibility), so a kind is those settings plus the
# header list; -Winvalid-pch names a target that strays. Other compilers
# (the fuzzing build's clang refuses differing macros) keep a header each.
set(KORVEX_PCH_SHARED OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KORVEX_PCH_SHARED ON)
endif()

# The holder of one kind: an empty target that only makes the header.
# TEST: made as a test program is compiled; HIDDEN: with hidden symbols.
function(korvex_pch_holder out_var)
  cmake_parse_arguments(H "TEST;HIDDEN" "" "HEADERS" ${ARGN})
  string(MD5 _key "${H_TEST};${H_HIDDEN};${H_HEADERS}")
  string(SUBSTRING ${_key} 0 8 _key)
  set(_holder korvex_pch_${_key})
  set(${out_var} ${_holder} PARENT_SCOPE)
  if(TARGET ${_holder})
    return()
  endif()
  set(_source ${CMAKE_BINARY_DIR}/pch/${_holder}.cpp)
  file(CONFIGURE OUTPUT ${_source} CONTENT "// Precompiled header holder\n")
  add_library(${_holder} OBJECT ${_source})
  korvex_apply_kind(${_holder} ${ARGN})
  target_precompile_headers(${_holder} PRIVATE ${H_HEADERS})
  # The include paths and macros of the headers' packages.
  if(H_TEST)
    target_link_libraries(${_holder} PRIVATE GTest::gtest)
  endif()
  if(H_HEADERS MATCHES "<Q")
    target_link_libraries(${_holder} PRIVATE Qt6::Widgets)
  endif()
endfunction()

# What makes targets of one kind compile alike, holder and users the same.
function(korvex_apply_kind target)
  cmake_parse_arguments(K "TEST;HIDDEN" "" "HEADERS" ${ARGN})
  if(K_TEST)
    korvex_test_compile_options(${target})
  endif()
  if(K_HIDDEN)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
endfunction()

# Test programs: position-independent as a library (Qt's targets ask for
# -fPIC, so every test agrees with them), and, outside the sanitizer build,
# compiled without optimisation: their code is checks, while the libraries
# they test keep the build type's optimisation. This halves their compile.
function(korvex_test_compile_options target)
  target_compile_options(${target} PRIVATE -fPIC)
  if(NOT KORVEX_SANITIZE AND NOT KORVEX_FUZZ)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  endif()
endfunction()

function(korvex_use_pch target)
  cmake_parse_arguments(U "TEST;HIDDEN" "" "HEADERS" ${ARGN})
  korvex_apply_kind(${target} ${ARGN})
  if(NOT KORVEX_PCH_SHARED)
    target_precompile_headers(${target} PRIVATE ${U_HEADERS})
    return()
  endif()
  korvex_pch_holder(_holder ${ARGN})
  target_precompile_headers(${target} REUSE_FROM ${_holder})
endfunction()

# A unity build (CMAKE_UNITY_BUILD) compiles a target's sources in batches.
# A source that includes X11's headers is compiled alone: their macros
# (None, Bool, Status) and names (Screen, Display) break what follows them.
function(korvex_unity_apart)
  foreach(_src IN LISTS ARGN)
    file(STRINGS ${_src} _x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
    if(_x11)
      set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# korvex_library(name kind [HIDDEN] [NO_UNITY] [extra precompiled headers...])
# NO_UNITY: the directory's sources give file-local names of their own that a
# unity build's batch would put into one compile.
function(korvex_library name kind)
  cmake_parse_arguments(L "HIDDEN;NO_UNITY" "" "" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  korvex_unity_apart(${_srcs})
  add_library(${name} ${kind} ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set(_hidden)
  if(L_HIDDEN)
    set(_hidden HIDDEN)
  endif()
  korvex_use_pch(${name} ${_hidden} HEADERS ${KORVEX_PCH_STD} ${L_UNPARSED_ARGUMENTS})
  if(L_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# A second program that test program test runs (a holder, a writer in a
# namespace of its own), built beside the test programs; test gets its path
# as the macro define.
function(korvex_test_helper test name source define)
  cmake_parse_arguments(H "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${test} ${name})
  target_compile_definitions(${test} PRIVATE ${define}="$<TARGET_FILE:${name}>")
endfunction()

# A test's temporary files go to a folder of its own below <build>/testtmp,
# made and removed by tests/testrun.cpp in the program ctest starts once
# this environment change names the build tree (a property's value).
set(KORVEX_TEST_FOLDER_ENVIRONMENT "KORVEX_TEST_BUILD_DIR=set:${CMAKE_BINARY_DIR}")

# A program that ctest runs and that is no test program of korvex_test_dir
# (the fuzz corpus replay, a bench's smoke run): it works in such a folder
# as well; its tests set KORVEX_TEST_FOLDER_ENVIRONMENT.
function(korvex_test_run_folder target)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/testrun.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/testrun.cpp)
  target_link_libraries(${target} PRIVATE korvex_win)
endfunction()

# One test executable per test directory; each test is its own CTest test.
function(korvex_test_dir name)
  cmake_parse_arguments(T "JVM" "LOCK_FILTER" "LIBS;LOCK;PCH" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  korvex_unity_apart(${_srcs})
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/testrun.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # testrun.cpp judges whether a run's folder's program is gone (platform/win).
  target_link_libraries(${name} PRIVATE ${T_LIBS} korvex_win GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  korvex_use_pch(${name} TEST HEADERS <gtest/gtest.h> ${KORVEX_PCH_STD} ${T_PCH})
  # JVM: the tests embed a JVM or start java, whose heap outlives the exit.
  if(KORVEX_SANITIZE AND NOT T_JVM)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${KORVEX_LEAK_LAUNCHER}")
  endif()
  # One value per property: a list would be split into further property names.
  # Each program's temporary folder (tests/testrun.cpp) goes at its end.
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
             ENVIRONMENT_MODIFICATION "${KORVEX_TEST_FOLDER_ENVIRONMENT}"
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
