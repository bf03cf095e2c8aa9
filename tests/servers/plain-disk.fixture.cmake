# Fixture plain_disk: a ramfs mounted (as root), a file system without extended attributes.
add_test(NAME plain_disk_mount
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/plain-disk/mount.sh ${VORNA_TEST_STATE_DIR}/plain-disk)
add_test(NAME plain_disk_unmount
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/plain-disk/unmount.sh ${VORNA_TEST_STATE_DIR}/plain-disk)
set_tests_properties(plain_disk_mount PROPERTIES FIXTURES_SETUP plain_disk)
set_tests_properties(plain_disk_unmount PROPERTIES FIXTURES_CLEANUP plain_disk)
