#!/usr/bin/env bash
# Installs what Lerchruf needs to build, run and test: with apt on Debian 12, with Homebrew on macOS.
# Idempotent: the package manager is only asked when a package is missing.
set -euo pipefail

# macOS: Apple's command line tools bring the compiler, git and python3 (xcode-select --install);
# Homebrew brings the rest. Nothing that only Linux uses (the sound server, pkexec, notify-send, a
# virtual display, the accessibility bus, the Debian package's tools): on a Mac the system has or
# does those.
if [ "$(uname -s)" = Darwin ]; then
    brew_packages=(
        # build: Qt 6 (with macdeployqt), CMake, Ninja
        qt cmake ninja
        # the scripts and tests use bash 4 or later; macOS ships bash 3.2
        bash
    )
    command -v brew >/dev/null 2>&1 || {
        echo "install-deps.sh: Homebrew is needed on macOS (see https://brew.sh), then run this again" >&2
        exit 1
    }
    brew_missing=()
    for p in "${brew_packages[@]}"; do
        brew list --versions "$p" >/dev/null 2>&1 || brew_missing+=("$p")
    done
    [ ${#brew_missing[@]} -eq 0 ] && exit 0
    echo "Installing with Homebrew: ${brew_missing[*]}"
    brew install "${brew_missing[@]}"
    exit 0
fi

packages=(
    # build
    cmake ninja-build g++ pkgconf qt6-base-dev qt6-multimedia-dev
    # runtime: Qt's platform plugins (X11 and Wayland), audio, time zones for the clock rules
    qt6-qpa-plugins qt6-wayland libqt6multimedia6 libpulse0 tzdata
    # runtime on Linux: the desktop notification tool (notify-send) that tells of a missed alarm
    libnotify-bin
    # checks: the formatter (Debian 12's clang-format 14) and the list of tracked files; the
    # property-list checks
    clang-format git python3
    # tests: fuzzers (clang + libFuzzer), a sound server with a null sink, a virtual display, private
    # message buses for the login manager and screen saver stand-ins, a headless Wayland compositor
    # with its key, screenshot and control tools
    clang libclang-rt-14-dev pulseaudio pulseaudio-utils xvfb xauth util-linux dbus-daemon
    sway wtype grim
    # tests: the accessibility bus and the library a screen reader reads it with (python3 from above)
    at-spi2-core python3-pyatspi
    # the Debian package: CPack's dependency scan, desktop entry and AppStream validators
    dpkg-dev file binutils desktop-file-utils appstream
    # looking and measuring: screenshots, sound analysis, a compositing manager for see-through corners
    imagemagick sox xdotool xcompmgr openbox
    # the alarm clock glyph of the ringing overlay's title
    fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
