# The macOS application bundle's Info.plist, made from resources/macos/Info.plist.in. Kept apart
# from the target so that it can be configured, and checked, on any system:
#   cmake -DOUTPUT=<file> -DQT_MINIMUM_MACOS=<Qt's minimum, e.g. 12> -P cmake/LerchrufMacBundle.cmake

set(LERCHRUF_BUNDLE_NAME "Lerchruf")
set(LERCHRUF_BUNDLE_IDENTIFIER "com.hornwache.clock")
set(LERCHRUF_BUNDLE_VENDOR "Feinkram")
set(LERCHRUF_BUNDLE_COPYRIGHT_YEAR 2026)

# lerchruf_macos_minimum(<out> [qt-minimum]): the oldest macOS the bundle runs on, as Info.plist
# and the compiler's deployment target want it ("12.0"). The deployment target, when one is set,
# decides; otherwise the Qt in use says its own minimum (Qt6ConfigExtras.cmake on Apple sets
# QT_SUPPORTED_MIN_MACOS_VERSION, e.g. "12" for Qt 6.8): building for an older macOS than Qt
# supports gives a bundle that cannot start there.
function(lerchruf_macos_minimum out)
    set(minimum "${ARGN}")
    if(CMAKE_OSX_DEPLOYMENT_TARGET)
        set(minimum "${CMAKE_OSX_DEPLOYMENT_TARGET}")
    endif()
    if(NOT minimum MATCHES "^[0-9]+(\\.[0-9]+)*$")
        message(FATAL_ERROR "no minimum macOS: set CMAKE_OSX_DEPLOYMENT_TARGET, or use a Qt that names its own")
    endif()
    if(NOT minimum MATCHES "\\.")
        string(APPEND minimum ".0")
    endif()
    set(${out} "${minimum}" PARENT_SCOPE)
endfunction()

# lerchruf_configure_info_plist(<output> <version> <description> <macos-minimum>)
function(lerchruf_configure_info_plist output version description minimum)
    set(LERCHRUF_BUNDLE_EXECUTABLE "${LERCHRUF_BUNDLE_NAME}")
    set(LERCHRUF_BUNDLE_VERSION "${version}")
    set(LERCHRUF_BUNDLE_DESCRIPTION "${description}")
    set(LERCHRUF_MACOS_MINIMUM "${minimum}")
    set(LERCHRUF_BUNDLE_COPYRIGHT "Copyright © ${LERCHRUF_BUNDLE_COPYRIGHT_YEAR} ${LERCHRUF_BUNDLE_VENDOR}")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/macos/Info.plist.in" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" project_line REGEX "^project\\(Lerchruf ")
    string(REGEX MATCH "VERSION ([0-9.]+)" _ "${project_line}")
    set(version "${CMAKE_MATCH_1}")
    string(REGEX MATCH "DESCRIPTION \"([^\"]*)\"" _ "${project_line}")
    set(description "${CMAKE_MATCH_1}")
    lerchruf_macos_minimum(minimum ${QT_MINIMUM_MACOS})
    lerchruf_configure_info_plist("${OUTPUT}" "${version}" "${description}" "${minimum}")
endif()
