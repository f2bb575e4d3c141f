# How `lerchruf` is packaged: a macOS application bundle, or a Linux install layout
#   bin/lerchruf
#   lib/lerchruf/lerchruf-sound-output.so  (the audio output, loaded on demand: sound/output)
#   lib/lerchruf/lerchruf-sound-check      (the start-up's check that it loads: sound/check)
#   share/lerchruf/helpers/           (the wake helper's files: cmake/LerchrufHelperFiles.cmake)
#   share/applications/com.hornwache.clock.desktop
#   share/icons/hicolor/<size>/apps/com.hornwache.clock.png
#   share/metainfo/com.hornwache.clock.metainfo.xml  (what software centres show)
#   share/doc/lerchruf/OFL.txt        (the licence of the font compiled into the program)

set(lerchruf_resources ${PROJECT_SOURCE_DIR}/resources)
set(lerchruf_icons ${lerchruf_resources}/icons)

if(APPLE)
    # Lerchruf.app: Info.plist from its template, the icon, and the wake helper's files at their
    # bundle places (LerchrufHelperFiles.cmake): scripts and templates in Contents/Resources/helpers,
    # the daemon in Contents/Helpers. After each build macdeployqt copies Qt into
    # Contents/Frameworks (the daemon's Qt too, given with -executable), so that the bundle runs on a
    # Mac without Homebrew's Qt, and the bundle gets an ad-hoc signature, without which macOS on Apple
    # silicon does not run the rewritten programs. A release signs it again with a Developer ID and
    # has it notarised (scripts/package-macos.sh).
    set(info_plist ${CMAKE_CURRENT_BINARY_DIR}/Info.plist)
    lerchruf_configure_info_plist(${info_plist} "${PROJECT_VERSION}" "${PROJECT_DESCRIPTION}"
        "${LERCHRUF_MACOS_MINIMUM}")
    set_target_properties(lerchruf PROPERTIES
        MACOSX_BUNDLE TRUE
        OUTPUT_NAME ${LERCHRUF_BUNDLE_NAME}
        MACOSX_BUNDLE_INFO_PLIST ${info_plist})
    target_sources(lerchruf PRIVATE ${lerchruf_icons}/icon.icns)
    set_source_files_properties(${lerchruf_icons}/icon.icns PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    foreach(entry IN LISTS LERCHRUF_HELPER_FILES)
        lerchruf_helper_file("${entry}" name kind source)
        lerchruf_helper_place(bundle ${kind} place)
        if(kind MATCHES "^(script|template)$")
            string(REGEX REPLACE "^Contents/" "" location "${place}")
            # Resources keep their file names: the templates are copied under their entry's name.
            set(staged ${CMAKE_CURRENT_BINARY_DIR}/bundle-helpers/${name})
            configure_file(${source} ${staged} COPYONLY)
            target_sources(lerchruf PRIVATE ${staged})
            set_source_files_properties(${staged} PROPERTIES MACOSX_PACKAGE_LOCATION ${location})
        elseif(kind STREQUAL "program")
            add_custom_command(TARGET lerchruf POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_DIR:lerchruf>/${place}
                COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${source}>
                    $<TARGET_BUNDLE_DIR:lerchruf>/${place}/${name}
                VERBATIM)
            set(bundle_program ${place}/${name})
        endif()
    endforeach()

    # The sound output module, which the app loads while a sound is prepared or plays, is a
    # plug-in of the bundle: Contents/PlugIns, where the app looks for it (shell/ResourceLocation.h).
    set(bundle_sound_output Contents/PlugIns/$<TARGET_FILE_NAME:lerchruf_sound_output>)
    add_custom_command(TARGET lerchruf POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_DIR:lerchruf>/Contents/PlugIns
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lerchruf_sound_output> $<TARGET_BUNDLE_DIR:lerchruf>/${bundle_sound_output}
        VERBATIM)
    # The start-up's check that the module loads runs as a program of its own beside the app, in
    # Contents/MacOS (sound/output/CMakeLists.txt holds its places).
    set(bundle_sound_check Contents/MacOS/$<TARGET_FILE_NAME:lerchruf_sound_check>)
    add_custom_command(TARGET lerchruf POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lerchruf_sound_check> $<TARGET_BUNDLE_DIR:lerchruf>/${bundle_sound_check}
        VERBATIM)

    if(LERCHRUF_MACOS_DEPLOY)
        find_program(LERCHRUF_MACDEPLOYQT macdeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
        find_program(LERCHRUF_CODESIGN codesign REQUIRED)
        set(bundle $<TARGET_BUNDLE_DIR:lerchruf>)
        add_custom_command(TARGET lerchruf POST_BUILD
            # The app itself links no Qt Multimedia: macdeployqt learns of it (and deploys it with its
            # multimedia plug-ins, and points the module at the bundle's copy) through the module.
            COMMAND ${LERCHRUF_MACDEPLOYQT} ${bundle} -executable=${bundle}/${bundle_program}
                -executable=${bundle}/${bundle_sound_output} -executable=${bundle}/${bundle_sound_check} -verbose=1
            # Inner code first: the daemon, the sound output module and its check, then the bundle
            # with the frameworks and plug-ins in it.
            COMMAND ${LERCHRUF_CODESIGN} --force --sign - ${bundle}/${bundle_program}
            COMMAND ${LERCHRUF_CODESIGN} --force --sign - ${bundle}/${bundle_sound_output}
            COMMAND ${LERCHRUF_CODESIGN} --force --sign - ${bundle}/${bundle_sound_check}
            COMMAND ${LERCHRUF_CODESIGN} --force --deep --sign - ${bundle}
            COMMAND ${LERCHRUF_CODESIGN} --verify --deep --strict ${bundle}
            VERBATIM)
    endif()
    install(TARGETS lerchruf BUNDLE DESTINATION .)
else()
    include(GNUInstallDirs)
    install(TARGETS lerchruf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The helper files are installed from their list, in helper/CMakeLists.txt.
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
