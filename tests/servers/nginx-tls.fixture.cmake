# Fixture real_https: nginx with TLS on loopback ports, with certificates of a certificate
# authority that the start script makes at test time (good, wrong host, expired).
add_test(NAME real_https_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/nginx-tls/start.sh ${VORNA_TEST_STATE_DIR}/nginx-tls)
add_test(NAME real_https_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/nginx-tls/stop.sh ${VORNA_TEST_STATE_DIR}/nginx-tls)
set_tests_properties(real_https_start PROPERTIES FIXTURES_SETUP real_https)
set_tests_properties(real_https_stop PROPERTIES FIXTURES_CLEANUP real_https)
