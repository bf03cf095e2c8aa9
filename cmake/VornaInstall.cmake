# What `cmake --install` puts under the prefix:
#   <libdir>/vorna/           the application folder: VORNA, libtragget.so and
#                             libtragget-ui.so, the banner
#                             page, the features page and the README the program opens
#   <bindir>/VORNA            a link to the program, so a shell finds it
#   <bindir>/vorna-get, <bindir>/tragget-host
#   <datadir>/applications/vorna.desktop, <datadir>/icons/hicolor/<size>/apps/vorna.png
# The program registers the control library from its own folder on its first run, so the
# application folder keeps the program and the library side by side.
include(GNUInstallDirs)

set(VORNA_APP_DIR ${CMAKE_INSTALL_LIBDIR}/vorna)
set(VORNA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VORNA_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)

install(TARGETS VORNA tragget tragget_ui_library
    RUNTIME DESTINATION ${VORNA_APP_DIR}
    LIBRARY DESTINATION ${VORNA_APP_DIR})
install(FILES
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/README.md
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/features.html
    DESTINATION ${VORNA_APP_DIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Banners/index.html DESTINATION ${VORNA_APP_DIR}/Banners)
# vorna-get installs itself, with its man page and completion (tools/vorna-get).
install(TARGETS tragget-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The link in bindir is relative, so the installed tree can be moved as a whole.
file(RELATIVE_PATH VORNA_LINK_TARGET ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VORNA_APP_DIR}/VORNA)
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/VORNA\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${VORNA_LINK_TARGET}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${VORNA_LINK_TARGET}\")
")

# The desktop's menus: a launcher entry and the program's icon, drawn by the program's
# own code at each size. The launcher names the program by its full path under the
# prefix given at install time (`cmake --install --prefix` may differ from the configured one).
install(CODE "
    set(VORNA_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${VORNA_APP_DIR}/VORNA\")
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/vorna.desktop\")
    configure_file(\"${PROJECT_SOURCE_DIR}/vorna/app/install/vorna.desktop.in\" \"\${entry}\" @ONLY)
    message(STATUS \"Installing: \${entry}\")
")

add_executable(vorna-render-icons ${PROJECT_SOURCE_DIR}/vorna/app/install/RenderIcons.cpp)
target_link_libraries(vorna-render-icons PRIVATE vorna_look Qt6::Gui)
set_target_properties(vorna-render-icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-build)
set(VORNA_ICON_FILES)
foreach(size IN LISTS VORNA_ICON_SIZES)
    list(APPEND VORNA_ICON_FILES ${VORNA_ICON_DIR}/${size}x${size}/apps/vorna.png)
endforeach()
add_custom_command(OUTPUT ${VORNA_ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:vorna-render-icons> ${VORNA_ICON_DIR} ${VORNA_ICON_SIZES}
    DEPENDS vorna-render-icons
    COMMENT "Drawing the program's icons")
add_custom_target(vorna-icons ALL DEPENDS ${VORNA_ICON_FILES})
foreach(size IN LISTS VORNA_ICON_SIZES)
    install(FILES ${VORNA_ICON_DIR}/${size}x${size}/apps/vorna.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
