# Fixture http_proxy: tinyproxy on a loopback port, asking for a Basic login.
add_test(NAME http_proxy_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tinyproxy/start.sh ${VORNA_TEST_STATE_DIR}/tinyproxy)
add_test(NAME http_proxy_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tinyproxy/stop.sh ${VORNA_TEST_STATE_DIR}/tinyproxy)
set_tests_properties(http_proxy_start PROPERTIES FIXTURES_SETUP http_proxy)
set_tests_properties(http_proxy_stop PROPERTIES FIXTURES_CLEANUP http_proxy)
