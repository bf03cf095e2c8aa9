# Fixture small_disk: a 1 MiB tmpfs mounted (as root) for the tests of a full disk.
add_test(NAME small_disk_mount
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/small-disk/mount.sh ${VORNA_TEST_STATE_DIR}/small-disk)
add_test(NAME small_disk_unmount
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/small-disk/unmount.sh ${VORNA_TEST_STATE_DIR}/small-disk)
set_tests_properties(small_disk_mount PROPERTIES FIXTURES_SETUP small_disk)
set_tests_properties(small_disk_unmount PROPERTIES FIXTURES_CLEANUP small_disk)
