include(GoogleTest)

# vorna_add_gtest(NAME SOURCES ... LIBS ... [FIXTURES f ...])
# One test executable whose GoogleTest cases run as separate CTest tests, headless.
# FIXTURES names real servers (see tests/servers) that the cases need running.
function(vorna_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vorna_test_support GTest::gtest)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_FIXTURES)
        list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30
        PROPERTIES ${props} TIMEOUT 300)
endfunction()
