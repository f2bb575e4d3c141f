# lerchruf_add_test(tst_name SOURCES a.cpp ... LIBS lib ... [SECONDS n])
# One Qt Test executable per unit, registered with CTest. Widget tests run on the offscreen
# platform so that they need no display.
# SECONDS: about how long a long test runs (waiting for a minute to pass, starting the program).
# CTest starts the longest first, so that no long test runs alone at the end of a parallel run.
function(lerchruf_add_test name)
    cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test lerchruf_test_support ${ARG_LIBS} Lerchruf::defaults)
    # A failing test is debugged in the sanitizer build (Debug); leaving debug information out of
    # the optimised build's tests makes them build in about a third less time.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-g0>)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=lerchruf.*.debug=true"
        TIMEOUT 300)
    if(ARG_SECONDS)
        set_tests_properties(${name} PROPERTIES COST ${ARG_SECONDS})
    endif()
endfunction()

# lerchruf_add_bench(bench_name SOURCES a.cpp ... LIBS lib ...)
# Benchmarks print their figures; they are built with the tree but not run by CTest.
function(lerchruf_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Lerchruf::defaults)
endfunction()
