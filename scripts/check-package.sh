#!/usr/bin/env bash
# Makes the Debian package from a finished build and checks it:
#   - the file name, and the control fields a user and apt rely on;
#   - the package holds exactly the files (and modes) that `cmake --install` lays out;
#   - the .desktop file and the AppStream metainfo, as packaged, pass their validators;
#   - no packaged file names the folder it was built in;
#   - the install scripts install and remove the wake helper from the packaged helpers folder;
#   - the packaged program, unpacked into a throwaway root, starts offscreen and initializes, and
#     its start-up check (the packaged lerchruf-sound-check) loads the packaged sound output module.
# Usage: check-package.sh [build folder, default build/check]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build/check}" && pwd)

failures=0
pass() { echo "PASS   : $*"; }
indent() { sed 's/^/         /'; }
fail() {
    echo "FAIL!  : $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# -- making it
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
deb="$build/package/lerchruf_${version}_${arch}.deb"
rm -f "$deb"
cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    echo "FAIL!  : cpack could not make the package"
    exit 1
}
if [ -f "$deb" ]; then pass "made $(basename "$deb") ($(stat -c %s "$deb") bytes)"; else
    ls "$build/package" || true
    echo "FAIL!  : no package named $(basename "$deb")"
    exit 1
fi

# -- control fields
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() { # name, expected value
    local actual
    actual=$(field "$1")
    if [ "$actual" = "$2" ]; then pass "$1: $actual"; else fail "$1 is '$actual', expected '$2'"; fi
}
expect_field Package lerchruf
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Section utils
expect_field Priority optional
maintainer=$(field Maintainer)
if [[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]; then pass "Maintainer: $maintainer"; else
    fail "Maintainer is not 'name <address>': '$maintainer'"
fi
depends=$(field Depends)
missing_depends=()
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6; do
    grep -qE "(^|, )$library( |,|$)" <<<"$depends" || missing_depends+=("$library")
done
if [ ${#missing_depends[@]} -eq 0 ]; then pass "Depends (from the linked libraries): $depends"; else
    fail "Depends lacks ${missing_depends[*]}: '$depends'"
fi
# The single-instance check uses a plain local socket: the clock has no use for Qt's network module.
if grep -qE "(^|, )libqt6network6( |,|$)" <<<"$depends"; then fail "Depends names libqt6network6: '$depends'"; else
    pass "Depends leaves out libqt6network6"
fi
# What the linked libraries do not show: the Wayland platform plugin, so the window opens on a
# Wayland desktop, and the tools the host starts.
recommends=$(field Recommends)
missing_recommends=()
for package in qt6-wayland pkexec libnotify-bin x11-xserver-utils; do
    grep -qE "(^|, )$package( |,|$)" <<<"$recommends" || missing_recommends+=("$package")
done
if [ ${#missing_recommends[@]} -eq 0 ]; then pass "Recommends: $recommends"; else
    fail "Recommends lacks ${missing_recommends[*]}: '$recommends'"
fi
description=$(field Description)
if [ "$(wc -l <<<"$description")" -ge 3 ] && [ -n "$(head -n1 <<<"$description")" ]; then
    pass "Description: $(head -n1 <<<"$description") (+$(($(wc -l <<<"$description") - 1)) lines)"
else
    fail "Description needs a summary line and a long text: '$description'"
fi

# -- contents: exactly what the install rules lay out, with the same modes
cmake --install "$build" --prefix "$work/prefix/usr" >/dev/null
installed=$(cd "$work/prefix" && find . ! -type d -printf '%M ./%P\n' | sort -k2)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}' | sort -k2)
if [ "$installed" = "$packaged" ]; then pass "the package holds exactly the $(wc -l <<<"$packaged") installed files"; else
    fail "the package's files differ from the install rules' (< installed, > packaged):"
    diff <(echo "$installed") <(echo "$packaged") | indent || true
fi
indent <<<"$packaged"
# The sound output module, where the program looks for it beside bin/lerchruf.
if grep -qE '^-rw[-r]{7} \./usr/lib/lerchruf/lerchruf-sound-output\.so$' <<<"$packaged"; then
    pass "the package holds the sound output module ./usr/lib/lerchruf/lerchruf-sound-output.so"
else
    fail "the package lacks the sound output module ./usr/lib/lerchruf/lerchruf-sound-output.so"
fi
# Beside it, the program that the start-up runs to check that the module loads.
if grep -qE '^-rwxr-xr-x \./usr/lib/lerchruf/lerchruf-sound-check$' <<<"$packaged"; then
    pass "the package holds the sound output check ./usr/lib/lerchruf/lerchruf-sound-check"
else
    fail "the package lacks the sound output check ./usr/lib/lerchruf/lerchruf-sound-check"
fi

unpacked="$work/root"
dpkg -x "$deb" "$unpacked"

# -- desktop entry and software-centre metadata, as packaged
desktop="$unpacked/usr/share/applications/com.hornwache.clock.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then pass "desktop-file-validate"; else
    fail "desktop-file-validate: $out"
fi
metainfo="$unpacked/usr/share/metainfo/com.hornwache.clock.metainfo.xml"
# Valid with no error and no warning, none accepted.
report=$(appstreamcli validate --no-net --format yaml "$metainfo" 2>&1) && status=0 || status=$?
issues=$(awk '/^  severity: (error|warning)$/' <<<"$report")
if [ "$status" -eq 0 ] && [ -z "$issues" ]; then
    pass "appstreamcli validate --no-net"
else
    fail "appstreamcli validate --no-net:"
    indent <<<"$report"
fi
for expected in '<id>com.hornwache.clock</id>' '<launchable type="desktop-id">com.hornwache.clock.desktop</launchable>' \
    '<release version="'"$version"'"' '<summary xml:lang="de">' '<p xml:lang="de">' \
    '<project_license>LicenseRef-proprietary AND OFL-1.1</project_license>'; do
    grep -qF "$expected" "$metainfo" || fail "metainfo lacks $expected"
done

# -- nothing of the build machine: the program must not look for its resources where it was built
leaks=()
while IFS= read -r -d '' file; do
    # (grep reads all of it: with -q, strings would die of SIGPIPE and pipefail hide the match)
    if { strings -a "$file"; strings -a -el "$file"; } | grep -F -e "$build" -e "$root/" >/dev/null; then
        leaks+=("${file#"$unpacked"}")
    fi
done < <(find "$unpacked" -type f -print0)
if [ ${#leaks[@]} -eq 0 ]; then pass "no packaged file names $build or $root"; else
    fail "packaged files name the build or source folder: ${leaks[*]}"
fi

# -- the wake helper installs and uninstalls from the packaged helpers folder
helpers="$unpacked/usr/share/lerchruf/helpers"
bash tests/helper/tst_helper_scripts.sh "$helpers" "$build/tests/helper/helper_installed_check" "$build/helper-files.txt" \
    >"$work/helper.log" 2>&1 &&
    status=0 || status=$?
case $status in
0) pass "install.sh and uninstall.sh work from the packaged helpers folder" ;;
77) echo "SKIP   : helper scripts from the package: $(tail -n1 "$work/helper.log")" ;;
*)
    fail "helper scripts from the packaged helpers folder:"
    grep -v '^PASS' "$work/helper.log" | indent
    ;;
esac

# -- the packaged program starts from the throwaway root
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=lerchruf.startup.sound.info=true \
    "$unpacked/usr/bin/lerchruf" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 300); do # up to 30 s on a loaded machine
    grep -q "Lerchruf - Initialized" "$work/app.log" && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if grep -q "Lerchruf - Initialized" "$work/app.log"; then pass "the unpacked program starts: Lerchruf - Initialized"; else
    fail "the unpacked program did not initialize:"
    indent <"$work/app.log"
fi
# Its start-up check of the sound output, through the packaged check's program, finds the packaged
# module (or says why not).
for _ in $(seq 300); do
    grep -qE "^Sound output (loads|unavailable):" "$work/app.log" && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
module_line=$(grep -E "^Sound output (loads|unavailable):" "$work/app.log" || true)
if [ "$module_line" = "Sound output loads: $unpacked/usr/lib/lerchruf/lerchruf-sound-output.so" ]; then
    pass "the unpacked program loads its packaged sound output module"
else
    fail "the unpacked program does not load its packaged sound output module: ${module_line:-(no line)}"
fi
if grep -q "^Sound output check: cannot start" "$work/app.log"; then
    fail "the unpacked program cannot start its packaged sound output check: $(grep "^Sound output check:" "$work/app.log")"
else
    pass "the unpacked program checks its sound output with the packaged lerchruf-sound-check"
fi
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=

echo "Package: $deb"
echo "Totals: $failures failed"
[ "$failures" -eq 0 ]
