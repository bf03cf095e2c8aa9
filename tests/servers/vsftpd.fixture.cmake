# Fixture real_vsftpd: Debian's vsftpd as root on a loopback port, with a chrooted
# anonymous login and a chrooted local user, each with a file in its login folder.
add_test(NAME real_vsftpd_start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vsftpd/start.sh ${VORNA_TEST_STATE_DIR}/vsftpd)
add_test(NAME real_vsftpd_stop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vsftpd/stop.sh ${VORNA_TEST_STATE_DIR}/vsftpd)
set_tests_properties(real_vsftpd_start PROPERTIES FIXTURES_SETUP real_vsftpd)
set_tests_properties(real_vsftpd_stop PROPERTIES FIXTURES_CLEANUP real_vsftpd)
