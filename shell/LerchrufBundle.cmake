# How `lerchruf` is packaged: a macOS application bundle, or a Linux install layout
#   bin/lerchruf
#   share/lerchruf/helpers/           (the wake helper's scripts, run by the wake helper manager)
#   share/applications/com.hornwache.clock.desktop
#   share/icons/hicolor/<size>/apps/com.hornwache.clock.png
#   share/metainfo/com.hornwache.clock.metainfo.xml  (what software centres show)
#   share/doc/lerchruf/OFL.txt        (the licence of the font compiled into the program)

set(lerchruf_resources ${PROJECT_SOURCE_DIR}/resources)
set(lerchruf_icons ${lerchruf_resources}/icons)

if(APPLE)
    set_target_properties(lerchruf PROPERTIES
        MACOSX_BUNDLE TRUE
        OUTPUT_NAME Lerchruf
        MACOSX_BUNDLE_BUNDLE_NAME "Lerchruf"
        MACOSX_BUNDLE_GUI_IDENTIFIER "com.hornwache.clock"
        MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
        MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
        MACOSX_BUNDLE_INFO_STRING "${PROJECT_DESCRIPTION}"
        MACOSX_BUNDLE_ICON_FILE icon.icns
        MACOSX_BUNDLE_COPYRIGHT "Lerchruf ${PROJECT_VERSION}")
    target_sources(lerchruf PRIVATE ${lerchruf_icons}/icon.icns)
    set_source_files_properties(${lerchruf_icons}/icon.icns PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    if(EXISTS ${lerchruf_resources}/helpers)
        file(GLOB helper_files ${lerchruf_resources}/helpers/*)
        target_sources(lerchruf PRIVATE ${helper_files})
        set_source_files_properties(${helper_files} PROPERTIES MACOSX_PACKAGE_LOCATION Resources/helpers)
    endif()
    install(TARGETS lerchruf BUNDLE DESTINATION .)
else()
    include(GNUInstallDirs)
    install(TARGETS lerchruf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(EXISTS ${lerchruf_resources}/helpers)
        install(DIRECTORY ${lerchruf_resources}/helpers DESTINATION ${CMAKE_INSTALL_DATADIR}/lerchruf
            USE_SOURCE_PERMISSIONS)
    endif()
    install(FILES ${lerchruf_resources}/com.hornwache.clock.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${lerchruf_resources}/com.hornwache.clock.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${lerchruf_resources}/fonts/OFL.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lerchruf)
    install(FILES ${lerchruf_icons}/32x32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME com.hornwache.clock.png)
    install(FILES ${lerchruf_icons}/128x128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME com.hornwache.clock.png)
    install(FILES ${lerchruf_icons}/128x128@2x.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME com.hornwache.clock.png)
endif()
