# viveruzi_add_test(NAME target LABEL area [XVFB] SOURCES ... LIBS ...)
# Every test carries the label of its area (book, graphics, xfile, framework, app, media),
# so `ctest -L book` runs one area alone.
# XVFB runs each test of the target on a virtual X display of its own (tests/run_with_xvfb.sh).
include(GoogleTest)
function(viveruzi_add_test)
    cmake_parse_arguments(T "XVFB" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL MATCHES "^(book|graphics|xfile|framework|app|media)$")
        message(FATAL_ERROR "test ${T_NAME}: label must name an area, got '${T_LABEL}'")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main viveruzi_warnings)
    target_compile_definitions(${T_NAME} PRIVATE VIVERUZI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    set(environment "SDL_VIDEODRIVER=offscreen")
    if(VIVERUZI_SANITIZE)
        # LeakSanitizer's exit-time check can crash while it stops threads that are still winding
        # down on a loaded machine; the tests need neither Mesa's rasteriser threads nor its
        # shader-cache thread.
        list(APPEND environment "LP_NUM_THREADS=0" "MESA_SHADER_CACHE_DISABLE=true")
    endif()
    if(T_XVFB)
        # Tests that need a real X display run, each, on a virtual display of their own.
        set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
                              "sh;${PROJECT_SOURCE_DIR}/tests/run_with_xvfb.sh")
    endif()
    gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${environment}"
                         DISCOVERY_TIMEOUT 60)
endfunction()
