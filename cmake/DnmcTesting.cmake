# Test and benchmark helpers shared by every layer. Each declares its target in one call;
# a call whose target cannot be built in this configuration (no tests, no Qt) does nothing,
# so no caller needs an if(TARGET ...) guard around what follows.
#
# dnmc_add_test(<name> LABELS <label>... SOURCES <file>... LIBS <target>...
#               [GUI] [NEEDS_TEMPLATE] [TIMEOUT <s>] [INCLUDES <dir>...] [DEPENDS <target>...]
#               [DEFINITIONS <def>...])
#   Builds a GoogleTest executable into build/tests and registers it with ctest as one test
#   (the GoogleTest runner prints each case). Every test has a timeout so a hang fails fast:
#   TIMEOUT <s> (120 unless given) is the limit of the normal build, at least five times what
#   the test takes there on a quiet machine; DNMC_TEST_TIMEOUT_SCALE multiplies every limit,
#   for a build whose code runs slower (the sanitizer preset sets it).
#   SHARDS <n> registers the executable as n tests, <name>_0 to <name>_<n-1>, that ctest runs
#            side by side (and starts first); each gets DNMC_TEST_SHARD=<i>/<n> and does its
#            share of the work.
#   GUI      the test opens widgets: built only with DNMC_GUI, run headless on the offscreen
#            platform without Qt's stack dump on a crash.
#   NEEDS_TEMPLATE  the test reads the built template DNMC.BDF, so it builds after it.
#   INCLUDES private include folders (a module's src/ for tests of its private parts).
#   DEPENDS  further targets that must be built before the test runs.
#
# dnmc_add_bench(<name> SOURCES <file>... LIBS <target>... [GUI] [NEEDS_TEMPLATE]
#                [DEPENDS <target>...] [DEFINITIONS <def>...])
#   Builds a Google Benchmark executable into build/bench when DNMC_BENCH is on; GUI and
#   NEEDS_TEMPLATE as above.
#
# dnmc_add_fuzzer(<name> [SOURCES <file>...] LIBS <target>... [INCLUDES <dir>...])
#   Builds a libFuzzer target fuzz_<name> into build-fuzz/fuzz/ when DNMC_FUZZ is on. Its
#   source is the module's fuzz/fuzz_<name>.cpp unless SOURCES names others; its seed corpus
#   lives in fuzz/corpus/<name>/ at the top, and scripts/fuzz.sh runs it for a bounded time.

if(DNMC_TESTS)
    find_package(GTest REQUIRED)
endif()

set(DNMC_TEST_TIMEOUT_SCALE 1 CACHE STRING
    "Multiplies every test's time limit (the sanitizer preset's code runs several times slower)")

# A test's limit in this build: its limit in the normal build times the scale.
function(dnmc_scaled_timeout out seconds)
    math(EXPR scaled "${seconds} * ${DNMC_TEST_TIMEOUT_SCALE}")
    set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# The options that tests and benchmarks share: what the target needs besides its sources.
macro(dnmc_parse_target_args prefix)
    cmake_parse_arguments(${prefix} "GUI;NEEDS_TEMPLATE" "TIMEOUT;SHARDS"
                          "LABELS;SOURCES;LIBS;INCLUDES;DEPENDS;DEFINITIONS" ${ARGN})
endmacro()

function(dnmc_apply_target_args name prefix)
    target_link_libraries(${name} PRIVATE ${${prefix}_LIBS})
    if(${prefix}_INCLUDES)
        target_include_directories(${name} PRIVATE ${${prefix}_INCLUDES})
    endif()
    if(${prefix}_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${${prefix}_DEFINITIONS})
    endif()
    if(${prefix}_NEEDS_TEMPLATE)
        add_dependencies(${name} template_bdf)
    endif()
    if(${prefix}_DEPENDS)
        add_dependencies(${name} ${${prefix}_DEPENDS})
    endif()
endfunction()

function(dnmc_add_test name)
    dnmc_parse_target_args(T ${ARGN})
    if(NOT DNMC_TESTS OR (T_GUI AND NOT DNMC_GUI))
        return()
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    dnmc_apply_target_args(${name} T)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env "DNMC_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
            "DNMC_BIN_DIR=${DNMC_BIN_DIR}"
            "DNMC_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "DNMC_LIFE_TABLES=${PROJECT_SOURCE_DIR}/template/lifetables")
    if(T_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen" "QTEST_DISABLE_STACK_DUMP=1")
    endif()
    dnmc_scaled_timeout(timeout ${T_TIMEOUT})
    if(NOT T_SHARDS)
        add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
        set_tests_properties(${name} PROPERTIES
            LABELS "${T_LABELS}" TIMEOUT ${timeout} ENVIRONMENT "${env}")
        return()
    endif()
    # The shards are the longest tests: ctest starts them first, so none is left to run alone
    # at the end.
    math(EXPR last "${T_SHARDS} - 1")
    foreach(i RANGE ${last})
        add_test(NAME ${name}_${i} COMMAND ${name} --gtest_color=no)
        set_tests_properties(${name}_${i} PROPERTIES
            LABELS "${T_LABELS}" TIMEOUT ${timeout} COST 1000
            ENVIRONMENT "${env};DNMC_TEST_SHARD=${i}/${T_SHARDS}")
    endforeach()
endfunction()

function(dnmc_add_bench name)
    dnmc_parse_target_args(B ${ARGN})
    if(NOT DNMC_BENCH OR (B_GUI AND NOT DNMC_GUI))
        return()
    endif()
    find_package(benchmark REQUIRED)
    add_executable(${name} ${B_SOURCES})
    dnmc_apply_target_args(${name} B)
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

function(dnmc_add_fuzzer name)
    if(NOT DNMC_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT F_SOURCES)
        set(F_SOURCES fuzz/fuzz_${name}.cpp)
    endif()
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    if(F_INCLUDES)
        target_include_directories(fuzz_${name} PRIVATE ${F_INCLUDES})
    endif()
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
