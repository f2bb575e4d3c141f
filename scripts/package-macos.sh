#!/usr/bin/env bash
# macOS: builds a release of Lerchruf and puts the application bundle on a disk image,
#   build/release/package/Lerchruf-<version>.dmg
# holding Lerchruf.app and a link to /Applications to drag it onto. The bundle carries its own Qt
# (macdeployqt) and an ad-hoc signature: it opens on the Mac it was built on, and on others after
# the user allows it (right-click, Open). A release for everyone adds the steps in
# docs/macos-release.md: a Developer ID signature with the hardened runtime, notarisation and
# stapling.
# Usage: package-macos.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(uname -s)" = Darwin ] || {
    echo "package-macos.sh: makes a macOS disk image, run it on a Mac" >&2
    exit 1
}
bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLERCHRUF_BUILD_TESTS=OFF -DLERCHRUF_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target lerchruf
bash scripts/check-bundle.sh "$build"

version=$(/usr/libexec/PlistBuddy -c "Print :CFBundleShortVersionString" "$build/shell/Lerchruf.app/Contents/Info.plist")
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
# ditto keeps the bundle's links, modes and extended attributes, which the signature covers.
ditto "$build/shell/Lerchruf.app" "$staging/Lerchruf.app"
ln -s /Applications "$staging/Applications"
mkdir -p "$build/package"
image="$build/package/Lerchruf-$version.dmg"
hdiutil create -volname "Lerchruf $version" -srcfolder "$staging" -ov -format UDZO "$image"
hdiutil verify "$image"
echo "Disk image: $image"
