# viveruzi_add_test(NAME target [XVFB] SOURCES ... LIBS ...)
# Every test carries the label of the folder it lives in under tests/, which mirrors the sources
# ("book", "platform/xfile", ...), so `ctest -L '^book$'` runs the tests of one folder alone.
# XVFB runs each test of the target on a virtual X display of its own (tests/run_with_xvfb.sh).
include(GoogleTest)
function(viveruzi_add_test)
    cmake_parse_arguments(T "XVFB" "NAME" "SOURCES;LIBS" ${ARGN})
    file(RELATIVE_PATH label ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    add_executable(${T_NAME} ${T_SOURCES})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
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
    gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${label} ENVIRONMENT "${environment}"
                         DISCOVERY_TIMEOUT 60)
endfunction()
