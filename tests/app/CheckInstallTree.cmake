# Installs the build into a staging folder and checks that everything the desktop and the
# program need is there: cmake -DBUILD_DIR=... -DSTAGE=... -P CheckInstallTree.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/vorna-check
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed: ${output}")
endif()
set(root ${STAGE}/opt/vorna-check)
file(GLOB app_dir LIST_DIRECTORIES true ${root}/lib*/vorna)
if(NOT app_dir)
    message(FATAL_ERROR "no application folder under ${root}")
endif()
set(expected
    ${app_dir}/VORNA ${app_dir}/libtragget.so ${app_dir}/libtragget-ui.so ${app_dir}/Banners/index.html ${app_dir}/features.html
    ${app_dir}/README.md ${root}/bin/vorna-get ${root}/bin/tragget-host
    ${root}/share/applications/vorna.desktop)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected ${root}/share/icons/hicolor/${size}x${size}/apps/vorna.png)
endforeach()
foreach(path IN LISTS expected)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "missing after install: ${path}")
    endif()
endforeach()
# The link in bin leads to the program in the application folder.
file(REAL_PATH ${root}/bin/VORNA program)
file(REAL_PATH ${app_dir}/VORNA real_program)
if(NOT program STREQUAL real_program)
    message(FATAL_ERROR "bin/VORNA leads to ${program}, not ${real_program}")
endif()
file(READ ${root}/share/applications/vorna.desktop entry)
string(REPLACE "${STAGE}" "" app_dir_installed "${app_dir}")
if(NOT entry MATCHES "Exec=\"${app_dir_installed}/VORNA\" %U\n" OR NOT entry MATCHES "\nIcon=vorna\n"
   OR NOT entry MATCHES "\nMimeType=x-scheme-handler/ftp;\n")
    message(FATAL_ERROR "the launcher does not start the installed program with its icon:\n${entry}")
endif()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "install tree complete under ${root}")
