# Fixture real_ftp: Debian's pyftpdlib on a loopback port, with a 100 MiB file to fetch
# and a folder that takes uploads.
add_test(NAME real_ftp_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/ftp/start.sh ${VORNA_TEST_STATE_DIR}/ftp)
add_test(NAME real_ftp_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/ftp/stop.sh ${VORNA_TEST_STATE_DIR}/ftp)
set_tests_properties(real_ftp_start PROPERTIES FIXTURES_SETUP real_ftp)
set_tests_properties(real_ftp_stop PROPERTIES FIXTURES_CLEANUP real_ftp)
