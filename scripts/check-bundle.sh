#!/usr/bin/env bash
# macOS: checks the application bundle of a finished build, as check-package.sh checks the Debian
# package on Linux:
#   - Info.plist is a valid property list with the identifier and the version;
#   - the bundle holds every file of the wake helper at the place the list of helper files names;
#   - the daemon, the app, the sound output module and its check's program load no Qt from outside
#     the bundle (macdeployqt has done its work), and Qt Multimedia, which only the module links, is
#     deployed with its plug-ins;
#   - the check's program, which the app runs at start, finds the bundle's module and loads it;
#   (The app is not started here: on a Mac it would run on the user's own settings, or hand over
#   to a Lerchruf already running. The Linux package check starts it and sees the module load.)
#   - the signature (ad-hoc) is valid, so that the bundle opens.
# Usage: check-bundle.sh [build folder, default build/check]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/check}" && pwd)
app="$build/shell/Lerchruf.app"

failures=0
pass() { echo "PASS   : $*"; }
fail() {
    echo "FAIL!  : $*"
    failures=$((failures + 1))
}

[ -d "$app" ] || {
    echo "FAIL!  : no bundle at $app"
    exit 1
}
if plutil -lint "$app/Contents/Info.plist" >/dev/null; then pass "Info.plist is a valid property list"; else
    fail "Info.plist: $(plutil -lint "$app/Contents/Info.plist")"
fi
for key_value in "CFBundleIdentifier com.hornwache.clock" "CFBundleShortVersionString 1.1.8"; do
    key=${key_value% *}
    value=${key_value#* }
    actual=$(/usr/libexec/PlistBuddy -c "Print :$key" "$app/Contents/Info.plist" 2>&1 || true)
    if [ "$actual" = "$value" ]; then pass "$key is $value"; else fail "$key is '$actual', expected '$value'"; fi
done

while read -r layout path kind; do
    [ "$layout" = bundle ] || continue
    if [ -e "$app/$path" ]; then pass "holds $path ($kind)"; else fail "lacks $path ($kind)"; fi
done <"$build/helper-files.txt"

module="$app/Contents/PlugIns/lerchruf-sound-output.so"
if [ -f "$module" ]; then pass "holds Contents/PlugIns/lerchruf-sound-output.so"; else fail "lacks Contents/PlugIns/lerchruf-sound-output.so"; fi
for deployed in Contents/Frameworks/QtMultimedia.framework Contents/PlugIns/multimedia; do
    if [ -e "$app/$deployed" ]; then pass "holds $deployed"; else fail "lacks $deployed (macdeployqt was not told of the module)"; fi
done

check="$app/Contents/MacOS/lerchruf-sound-check"
if [ -x "$check" ]; then pass "holds Contents/MacOS/lerchruf-sound-check"; else fail "lacks Contents/MacOS/lerchruf-sound-check"; fi
if out=$("$check" 2>&1); then pass "lerchruf-sound-check loads the bundle's sound output module"; else
    fail "lerchruf-sound-check: ${out:-exit status $?}"
fi

for program in "$app/Contents/MacOS/Lerchruf" "$app/Contents/Helpers/LerchrufWakeHelper" "$module" "$check"; do
    outside=$(otool -L "$program" | tail -n +2 | awk '{print $1}' | grep -E '^/' | grep -vE '^/(System/Library|usr/lib)/' || true)
    if [ -z "$outside" ]; then pass "$(basename "$program") loads nothing from outside the bundle and the system"; else
        fail "$(basename "$program") loads $outside"
    fi
done

if out=$(codesign --verify --deep --strict "$app" 2>&1); then pass "codesign --verify --deep --strict"; else
    fail "codesign --verify: $out"
fi

echo "Totals: $failures failed"
[ "$failures" -eq 0 ]
