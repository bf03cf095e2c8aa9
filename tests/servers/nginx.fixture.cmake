# Fixture real_http: nginx with byte ranges on a loopback port.
add_test(NAME real_http_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/nginx/start.sh ${VORNA_TEST_STATE_DIR}/nginx)
add_test(NAME real_http_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/nginx/stop.sh ${VORNA_TEST_STATE_DIR}/nginx)
set_tests_properties(real_http_start PROPERTIES FIXTURES_SETUP real_http)
set_tests_properties(real_http_stop PROPERTIES FIXTURES_CLEANUP real_http)
