# The Debian package, made by CPack from the install rules: from a configured build folder,
#   cpack -G DEB --config <build>/CPackConfig.cmake
# writes lerchruf_<version>_<arch>.deb. It installs under /usr, so the program finds its helpers
# folder at /usr/share/lerchruf/helpers, beside /usr/bin/lerchruf.

set(LERCHRUF_PACKAGE_MAINTAINER "Lerchruf maintainers <maintainers@lerchruf.invalid>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an e-mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lerchruf)
set(CPACK_PACKAGE_VENDOR Feinkram)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modern alarm clock with weekly schedules")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Release builds carry debug information; the package ships the programs without it.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# The package holds exactly what the install rules install, without a component split.
set(CPACK_DEB_COMPONENT_INSTALL OFF)

# Debian's file name form, name_version_architecture.deb (no Debian revision of our own).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LERCHRUF_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps. What it cannot see: on a Wayland
# desktop the window needs Qt's Wayland platform plugin (qt6-wayland), "Install Helper" asks for
# administrator rights through pkexec, a missed alarm is told through notify-send
# (libnotify-bin), the screen is woken on an X11 desktop without a screen saver service by xset
# (x11-xserver-utils), and the ringing overlay's title uses a colour emoji; without them the clock
# still runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, pkexec, libnotify-bin, x11-xserver-utils, fonts-noto-color-emoji")
# Removing the package also removes the wake helper, if the user installed it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The long description follows the summary line; CPack indents it and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION "Lerchruf shows a bedside clock with big glowing digits, a weekday strip and
the next alarm in one fixed-size, frameless window. Each alarm has a time, a
label, the weekdays on which it rings, once or recurring, one of ten
synthesized sounds, a volume with fade-in and a snooze. At the alarm's minute
the clock rings and offers Snooze and Stop.

It dims at night, can keep the computer awake, wakes the screen 30 seconds
before an alarm and speaks English and German. On request it installs a
system service that wakes the computer from sleep before the next alarm.")

include(CPack)
