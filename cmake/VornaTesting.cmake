include(GoogleTest)

# vorna_add_gtest(NAME SOURCES ... LIBS ... [FIXTURES f | LOCK name])
# One test executable whose GoogleTest cases run as separate CTest tests, headless.
# FIXTURES names the real server (see tests/servers) that the cases need running; LOCK a
# resource the cases share with other tests.
function(vorna_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES;LOCK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vorna_test_support GTest::gtest)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_FIXTURES)
        # A real server is shared by every case that needs it; the FTP server serves one
        # session at a time well, but cases run side by side sometimes waited out their
        # time-outs, so the cases of one server take turns.
        list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}" RESOURCE_LOCK "${ARG_FIXTURES}")
    elseif(ARG_LOCK)
        # A resource shared with another test (one name: a list would be split here).
        list(APPEND props RESOURCE_LOCK "${ARG_LOCK}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30
        PROPERTIES ${props} TIMEOUT 300)
endfunction()
