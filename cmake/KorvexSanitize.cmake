# The sanitizer build: everything instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer, undefined behaviour fatal, GCC's runtime. In its
# own build directory: ./test.sh --sanitize builds build-asan/ and runs the suite.
option(KORVEX_SANITIZE "Build everything with -fsanitize=address,undefined" OFF)
set(KORVEX_TEST_LAUNCHER "")
if(NOT KORVEX_SANITIZE)
  return()
endif()
if(KORVEX_FUZZ)
  message(FATAL_ERROR "KORVEX_SANITIZE and KORVEX_FUZZ are separate builds")
endif()
# RelWithDebInfo at -O1 with assertions: reports name the right lines and
# the suite stays quick.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g")
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# The agent and the designer natives are instrumented too and load into a
# java that is not: the runtime must come first in that process, so every
# test process (and what it starts) gets it preloaded. The JVM handles its
# own SIGSEGV probes (implicit null checks, stack banging, safepoints) and
# chains the rest to ASan's handler; its heap outlives exit, so no leak check.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                OUTPUT_VARIABLE KORVEX_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${KORVEX_ASAN_RUNTIME}")
  message(FATAL_ERROR "No libasan.so beside ${CMAKE_CXX_COMPILER}")
endif()
# Every test (and the built programs a command runs) starts through this
# launcher; the Java checks start through korvex_test_folder, a built
# program, and their java inherits the preload from it.
set(KORVEX_TEST_LAUNCHER ${CMAKE_COMMAND} -E env
    "LD_PRELOAD=${KORVEX_ASAN_RUNTIME}"
    "ASAN_OPTIONS=detect_leaks=0:allow_user_segv_handler=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVEX_TEST_LAUNCHER})
# Test programs that neither embed a JVM nor start java (korvex_test_dir
# without JVM) are checked for leaks too; what the system libraries keep
# for the process's life is listed in lsan.supp.
set(KORVEX_LEAK_LAUNCHER ${CMAKE_COMMAND} -E env
    "LD_PRELOAD=${KORVEX_ASAN_RUNTIME}"
    "ASAN_OPTIONS=detect_leaks=1:allow_user_segv_handler=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
message(STATUS "Korvex sanitizer build, tests preload ${KORVEX_ASAN_RUNTIME}")
