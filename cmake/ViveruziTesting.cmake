# viveruzi_add_test(NAME target LABEL area SOURCES ... LIBS ...)
# Every test carries the label of its area (book, graphics, xfile, framework, app, media),
# so `ctest -L book` runs one area alone.
include(GoogleTest)
function(viveruzi_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL MATCHES "^(book|graphics|xfile|framework|app|media)$")
        message(FATAL_ERROR "test ${T_NAME}: label must name an area, got '${T_LABEL}'")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main viveruzi_warnings)
    target_compile_definitions(${T_NAME} PRIVATE VIVERUZI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
                         DISCOVERY_TIMEOUT 60)
endfunction()
