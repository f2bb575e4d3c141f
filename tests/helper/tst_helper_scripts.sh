#!/usr/bin/env bash
# shellcheck disable=SC2016 # bash -c snippets take their values as positional parameters
# Runs install.sh and uninstall.sh for real, as root, inside a private mount namespace and a
# private root made of temporary folders, with stub systemctl, launchctl and pmset (and a stub
# uname for the macOS branch) first on PATH. The app's files are laid out as the list of helper
# files puts them (an install tree for Linux, the application bundle for macOS, with a stand-in
# for the Qt framework that macdeployqt puts there), so a file that install.sh uses and that the
# list does not carry fails the install. After each step the exact set of files, their modes and
# owners are compared, and the host's own installed check is asked about the same root.
#
# Usage: tst_helper_scripts.sh <built helpers folder> <installed-check program> <helper-files.txt>
# Exit 77 (skipped) when not root or when mount namespaces are unavailable.
set -uo pipefail

if [ "${1:-}" != "--inside" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: needs root for a private mount namespace"
        exit 77
    fi
    if ! unshare -m --propagation private true 2>/dev/null; then
        echo "SKIP: mount namespaces are unavailable here (unshare -m failed)"
        exit 77
    fi
    exec unshare -m --propagation private bash "$0" --inside "$@"
fi
shift
built_helpers=$1
installed_check=$2
manifest=$3

failures=0
race_rounds=20 # installs per platform with a link swapped in and out meanwhile
overlap_rounds=20 # installs and uninstalls per platform started at the same moment
check() { # description, command...
    local description=$1
    shift
    if "$@"; then
        echo "PASS   : $description"
    else
        echo "FAIL!  : $description"
        failures=$((failures + 1))
    fi
}
same() { # expected, actual
    if [ "$1" == "$2" ]; then
        return 0
    fi
    diff <(printf '%s\n' "$1") <(printf '%s\n' "$2") | sed 's/^/         /'
    return 1
}

work=$(mktemp -d)
root="$work/root"
mkdir -p "$root"
mount -t tmpfs tmpfs "$root"

# The private root: the system's programs read-only, everything the scripts write in tmpfs.
mkdir -p "$root/usr" "$root/etc" "$root/tmp" "$root/dev" "$root/stubs" "$root/proc"
mount --bind /usr "$root/usr"
mount -o remount,bind,ro "$root/usr"
mount -t tmpfs tmpfs "$root/usr/local/bin"
for top in bin sbin lib lib32 lib64; do
    if [ -L "/$top" ]; then
        ln -s "$(readlink "/$top")" "$root/$top"
    elif [ -d "/$top" ]; then
        mkdir -p "$root/$top"
        mount --bind "/$top" "$root/$top"
        mount -o remount,bind,ro "$root/$top"
    fi
done
cp /etc/passwd /etc/group "$root/etc/"
touch "$root/dev/null"
mount --bind /dev/null "$root/dev/null"
chmod 1777 "$root/tmp"

# Stubs: each records its command line in /tmp/calls.log and fails when /stubs/fail-<name> exists
# and is empty or names the first argument.
# launchctl keeps the loaded labels as files under /tmp/launchd so that "print" answers truthfully,
# and the disabled ones under /tmp/launchd-disabled: as launchctl(1) says, a disabled service cannot
# be loaded until it is enabled again.
for tool in systemctl launchctl pmset; do
    cat >"$root/stubs/$tool" <<'EOF'
#!/bin/bash
name=$(basename "$0")
echo "$name $*" >>/tmp/calls.log
if [ -e "/stubs/fail-$name" ] && { [ ! -s "/stubs/fail-$name" ] || grep -qx -- "$1" "/stubs/fail-$name"; }; then
    echo "$name: simulated failure" >&2
    exit 1
fi
if [ "$name" = systemctl ]; then
    # Enabled units as files under /tmp/systemd-enabled, so that a test can see what stays enabled.
    mkdir -p /tmp/systemd-enabled
    case "$1" in
    enable) touch "/tmp/systemd-enabled/$2" ;;
    disable) rm -f "/tmp/systemd-enabled/${!#}" ;;
    esac
fi
if [ "$name" = launchctl ]; then
    mkdir -p /tmp/launchd /tmp/launchd-disabled
    case "$1" in
    print) [ -e "/tmp/launchd/${2#system/}" ] || exit 113 ;;
    bootstrap)
        label=$(basename "$3" .plist)
        if [ -e "/tmp/launchd-disabled/$label" ]; then
            echo "Bootstrap failed: 5: Input/output error" >&2
            exit 5
        fi
        touch "/tmp/launchd/$label"
        ;;
    bootout) rm -f "/tmp/launchd/${2#system/}" ;;
    enable) rm -f "/tmp/launchd-disabled/${2#system/}" ;;
    disable) touch "/tmp/launchd-disabled/${2#system/}" ;;
    esac
fi
exit 0
EOF
    chmod 755 "$root/stubs/$tool"
done

# The app's files as the layout $1 of the list (tree or bundle) puts them below the folder $2 of
# the private root, from the built helpers folder; a framework with its links stands in for Qt.
lay_out_app() {
    local layout=$1 app=$2 entry_layout path kind framework
    while read -r entry_layout path kind; do
        [ "$entry_layout" = "$layout" ] || continue
        mkdir -p "$root$app/$(dirname "$path")"
        if [ "$kind" = frameworks ]; then
            framework="$root$app/$path/QtCore.framework"
            mkdir -p "$framework/Versions/A"
            echo "QtCore stand-in" >"$framework/Versions/A/QtCore"
            ln -s A "$framework/Versions/Current"
            ln -s Versions/Current/QtCore "$framework/QtCore"
        else
            cp "$built_helpers/$(basename "$path")" "$root$app/$path"
        fi
    done <"$manifest"
}

chroot_program=$(command -v chroot)
in_root() { # runs a command in the private root with the stubs first on PATH
    env -i PATH=/stubs:/usr/local/bin:/usr/bin:/bin HOME=/tmp "$chroot_program" "$root" "$@"
}
run_script() { # script, args... ; sets out, err, status
    : >"$root/tmp/calls.log"
    in_root bash "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(<"$work/out")
    err=$(<"$work/err")
    calls=$(<"$root/tmp/calls.log")
}
as_user() { # uid, command... ; runs a command in the private root as that user and group
    local uid=$1
    shift
    env -i PATH=/usr/bin:/bin HOME=/tmp "$chroot_program" --userspec="$uid:$uid" "$root" "$@"
}
installed() {
    "$installed_check" "$root" "$platform"
}
sorted() { # the lines of $1 in the order files() gives
    sort -k4 <<<"$1"
}
files() { # every path in the install locations: mode, type, owner, path
    local area
    for area in "$@"; do
        [ -e "$root$area" ] || continue
        (cd "$root" && find ".$area" -mindepth 1 -printf '%m %y %u %p\n') | sed 's| \./| /|'
    done | sort -k4
}

for platform in linux macos; do
    echo "== $platform"
    rm -f "$root/stubs/uname" "$root/tmp/launchd"/* 2>/dev/null
    # The app under a path with a blank, a single and a double quote.
    if [ "$platform" = linux ]; then
        app='/opt/Lerch ruf'\''s "test"'
        lay_out_app tree "$app"
        helpers="$app/$(awk '$1 == "tree" && $3 == "script" { sub(/\/[^\/]*$/, "", $2); print $2; exit }' "$manifest")"
        daemon=/usr/local/bin/LerchrufWakeHelper
        service_dir=/etc/systemd/system
        current_service="$service_dir/de.feinkram.lerchruf.wake-helper.service"
        former_service="$service_dir/com.hornwache.wake-helper.service"
        data_parent=/var/lib
        data_dir=/var/lib/lerchruf
    else
        printf '#!/bin/sh\necho Darwin\n' >"$root/stubs/uname"
        chmod 755 "$root/stubs/uname"
        app='/Applications/Lerch ruf'\''s "test".app'
        lay_out_app bundle "$app"
        helpers="$app/$(awk '$1 == "bundle" && $3 == "script" { sub(/\/[^\/]*$/, "", $2); print $2; exit }' "$manifest")"
        support=/Library/Application\ Support/Lerchruf/WakeHelper
        daemon="$support/MacOS/LerchrufWakeHelper"
        service_dir=/Library/LaunchDaemons
        current_service="$service_dir/de.feinkram.lerchruf.wake-helper.plist"
        former_service="$service_dir/com.hornwache.wake-helper.plist"
        data_parent=/Users/Shared
        data_dir=/Users/Shared/Lerchruf
        # The app may have created the data folder before, as the user, with 0777.
        mkdir -p "$root$data_dir"
        chmod 0777 "$root$data_dir"
        chown 501 "$root$data_dir"
    fi
    mkdir -p "$root$service_dir" "$root$data_parent"
    areas=(/usr/local/bin "$service_dir" "$data_parent")
    installed_files="755 f root /usr/local/bin/LerchrufWakeHelper
1777 d root $data_dir
644 f root $current_service"
    if [ "$platform" = macos ]; then
        # The daemon with its own copy of the frameworks, links kept, in a folder of root's.
        areas+=("/Library/Application Support")
        installed_files="777 l root /usr/local/bin/LerchrufWakeHelper
1777 d root $data_dir
644 f root $current_service
755 d root /Library/Application Support/Lerchruf
755 d root $support
755 d root $support/MacOS
755 f root $daemon
755 d root $support/Frameworks
755 d root $support/Frameworks/QtCore.framework
777 l root $support/Frameworks/QtCore.framework/QtCore
755 d root $support/Frameworks/QtCore.framework/Versions
755 d root $support/Frameworks/QtCore.framework/Versions/A
644 f root $support/Frameworks/QtCore.framework/Versions/A/QtCore
777 l root $support/Frameworks/QtCore.framework/Versions/Current"
    fi

    check "$platform: nothing installed at first" same "false" "$(installed)"

    run_script "$helpers/install.sh" "$helpers"
    check "$platform: install succeeds" same "0" "$status"
    check "$platform: install leaves exactly the helper, the service file and the data folder" \
        same "$(sorted "$installed_files")" "$(files "${areas[@]}")"
    check "$platform: installed daemon is the shipped binary" \
        cmp -s "$built_helpers/LerchrufWakeHelper" "$root/usr/local/bin/LerchrufWakeHelper"
    check "$platform: install says what it did" grep -qF "Installed the wake helper at $daemon" <<<"$out"
    check "$platform: host check agrees after install" same "true" "$(installed)"
    if [ "$platform" = linux ]; then
        check "linux: unit runs the daemon and restarts it" \
            grep -qzE 'ExecStart=/usr/local/bin/LerchrufWakeHelper.*Restart=always.*WantedBy=multi-user.target' \
            "$root$current_service"
        check "linux: service enabled and started" same "systemctl daemon-reload
systemctl enable de.feinkram.lerchruf.wake-helper.service
systemctl restart de.feinkram.lerchruf.wake-helper.service" "$calls"
    else
        check "macos: property list names the label, the daemon beside its frameworks, run at load and keep alive" \
            grep -qzE '<string>de.feinkram.lerchruf.wake-helper</string>.*<string>/Library/Application Support/Lerchruf/WakeHelper/MacOS/LerchrufWakeHelper</string>.*RunAtLoad</key>[[:space:]]*<true/>.*KeepAlive</key>[[:space:]]*<true/>' \
            "$root$current_service"
        # launchd.plist(5): Label and ProgramArguments are required; the program is named by an
        # absolute path; RunAtLoad and KeepAlive are booleans; launchd refuses a property list
        # that is not root's or that others may write.
        check "macos: the launch daemon's property list has what launchd needs" python3 - "$root$current_service" "$root" <<'EOF'
import os, plistlib, stat, sys
path, root = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    job = plistlib.load(f, fmt=plistlib.FMT_XML)
info = os.stat(path)
program = (job.get("ProgramArguments") or [""])[0]
problems = [problem for problem, bad in [
    ("Label", job.get("Label") != "de.feinkram.lerchruf.wake-helper"),
    ("ProgramArguments", not (isinstance(job.get("ProgramArguments"), list) and job["ProgramArguments"]
                              and all(isinstance(a, str) for a in job["ProgramArguments"]))),
    ("absolute program", not program.startswith("/")),
    ("program exists", not os.access(root + program, os.X_OK)),
    ("RunAtLoad", job.get("RunAtLoad") is not True),
    ("KeepAlive", job.get("KeepAlive") is not True),
    ("unknown keys", set(job) - {"Label", "ProgramArguments", "RunAtLoad", "KeepAlive"}),
    ("owner root", info.st_uid != 0),
    ("not writable by others", info.st_mode & (stat.S_IWGRP | stat.S_IWOTH)),
] if bad]
if problems:
    print("         problems:", problems)
sys.exit(1 if problems else 0)
EOF
        check "macos: the frameworks are the bundle's" \
            cmp -s "$root$app/Contents/Frameworks/QtCore.framework/QtCore" "$root$support/Frameworks/QtCore.framework/QtCore"
        check "macos: daemon enabled and loaded" same "launchctl print system/de.feinkram.lerchruf.wake-helper
launchctl enable system/de.feinkram.lerchruf.wake-helper
launchctl bootstrap system /Library/LaunchDaemons/de.feinkram.lerchruf.wake-helper.plist" "$calls"
    fi
    check "$platform: no template placeholder left" bash -c '! grep -q @ "$1"' _ "$root$current_service"

    # The app writes its schedule; installing again replaces the helper and keeps the schedule.
    echo '{"nextWake": null, "enabled": false}' >"$root$data_dir/schedule.json"
    chmod 0666 "$root$data_dir/schedule.json"
    run_script "$helpers/install.sh" "$helpers"
    check "$platform: installing again succeeds" same "0" "$status"
    check "$platform: installing again keeps the same files and the schedule" \
        same "$(sorted "$installed_files
666 f root $data_dir/schedule.json")" "$(files "${areas[@]}")"
    if [ "$platform" = macos ]; then
        check "macos: installing again reloads the loaded daemon" grep -q "launchctl bootout system/de.feinkram.lerchruf.wake-helper" <<<"$calls"
    fi
    check "$platform: host check agrees after installing again" same "true" "$(installed)"

    run_script "$helpers/uninstall.sh"
    check "$platform: uninstall succeeds" same "0" "$status"
    check "$platform: uninstall leaves only the data folder" \
        same "1777 d root $data_dir
666 f root $data_dir/schedule.json" "$(files "${areas[@]}")"
    check "$platform: uninstall says what it did" grep -q "Removed /usr/local/bin/LerchrufWakeHelper" <<<"$out"
    if [ "$platform" = linux ]; then
        check "linux: uninstall stops the service" grep -q "systemctl disable --now de.feinkram.lerchruf.wake-helper.service" <<<"$calls"
    else
        check "macos: uninstall unloads the daemon" grep -q "launchctl bootout system/de.feinkram.lerchruf.wake-helper" <<<"$calls"
    fi
    check "$platform: host check agrees after uninstall" same "false" "$(installed)"

    # The former installation, as an older version left it behind.
    cp "$built_helpers/LerchrufWakeHelper" "$root/usr/local/bin/HornwacheWakeHelper"
    echo "former service" >"$root$former_service"
    if [ "$platform" = macos ]; then
        mkdir -p "$root/tmp/launchd"
        touch "$root/tmp/launchd/com.hornwache.wake-helper"
    fi
    check "$platform: host check sees the former installation" same "true" "$(installed)"
    run_script "$helpers/uninstall.sh"
    check "$platform: uninstall removes the former installation" same "0 1777 d root $data_dir
666 f root $data_dir/schedule.json" "$status $(files "${areas[@]}")"
    if [ "$platform" = linux ]; then
        check "linux: uninstall stops the former service" grep -q "systemctl disable --now com.hornwache.wake-helper.service" <<<"$calls"
    else
        check "macos: uninstall unloads the former daemon" grep -q "launchctl bootout system/com.hornwache.wake-helper" <<<"$calls"
    fi
    check "$platform: host check agrees after removing the former installation" same "false" "$(installed)"

    run_script "$helpers/install.sh" "$helpers"
    check "$platform: re-install after uninstall works" same "0 true" "$status $(installed)"
    if [ "$platform" = macos ]; then
        # Someone disabled the daemon (launchctl disable system/<label>), which outlives its removal.
        run_script "$helpers/uninstall.sh"
        touch "$root/tmp/launchd-disabled/de.feinkram.lerchruf.wake-helper"
        run_script "$helpers/install.sh" "$helpers"
        check "macos: a daemon disabled before is enabled again and loaded" same "0 loaded" \
            "$status $([ -e "$root/tmp/launchd/de.feinkram.lerchruf.wake-helper" ] && echo loaded)"
        mv "$root$app/Contents/Frameworks" "$root$app/Contents/Frameworks.away"
        run_script "$helpers/install.sh" "$helpers"
        check "macos: install without the daemon's frameworks fails" \
            same "1 install.sh: the daemon's frameworks are not found at: $helpers/../../Frameworks" "$status $err"
        mv "$root$app/Contents/Frameworks.away" "$root$app/Contents/Frameworks"
    fi

    # An install and an uninstall started at the same moment (the person clicks one, then the
    # other, or two windows do): both succeed, one after the other, so the helper ends up wholly
    # installed (its files, the service enabled or loaded, the host check agreeing) or wholly
    # removed, never half of each.
    whole_installed="$(sorted "$installed_files
666 f root $data_dir/schedule.json") service on true"
    whole_removed="1777 d root $data_dir
666 f root $data_dir/schedule.json service off false"
    service_state() {
        if [ "$platform" = linux ]; then
            [ -e "$root/tmp/systemd-enabled/de.feinkram.lerchruf.wake-helper.service" ]
        else
            [ -e "$root/tmp/launchd/de.feinkram.lerchruf.wake-helper" ]
        fi && echo "service on" || echo "service off"
    }
    broken=""
    ends=(0 0)
    started=$SECONDS
    for ((round = 1; round <= overlap_rounds; round++)); do
        if ((round % 2)); then
            # The uninstall starts once the install is placing its files.
            in_root bash "$helpers/install.sh" "$helpers" >/dev/null 2>"$work/err-install" &
            installer=$!
            while kill -0 "$installer" 2>/dev/null && ! compgen -G "$root/usr/local/bin/LerchrufWakeHelper.*" >/dev/null \
                && ! compgen -G "$root/Library/Application Support/Lerchruf/WakeHelper.*" >/dev/null; do
                sleep 0.005 # between looks, to leave the processor to the install
            done
            in_root bash "$helpers/uninstall.sh" >/dev/null 2>"$work/err-uninstall" &
            uninstaller=$!
        else
            in_root bash "$helpers/uninstall.sh" >/dev/null 2>"$work/err-uninstall" &
            uninstaller=$!
            in_root bash "$helpers/install.sh" "$helpers" >/dev/null 2>"$work/err-install" &
            installer=$!
        fi
        wait "$installer"
        install_status=$?
        wait "$uninstaller"
        uninstall_status=$?
        state="$(files "${areas[@]}") $(service_state) $(installed)"
        if [ "$install_status $uninstall_status" != "0 0" ]; then
            broken="round $round: install $install_status ($(<"$work/err-install")), uninstall $uninstall_status ($(<"$work/err-uninstall"))"
            break
        elif [ "$state" = "$whole_installed" ]; then
            ends[0]=$((ends[0] + 1))
        elif [ "$state" = "$whole_removed" ]; then
            ends[1]=$((ends[1] + 1))
        else
            broken="round $round: left $state"
            break
        fi
    done
    echo "         $platform: ${ends[0]} ended installed, ${ends[1]} ended removed ($((SECONDS - started)) s)"
    check "$platform: an install and an uninstall at the same moment leave the helper whole or gone" same "" "$broken"
    run_script "$helpers/install.sh" "$helpers"

    # Failures: a clear message on standard error and a non-zero status.
    run_script "$helpers/install.sh"
    check "$platform: install without its argument fails" \
        same "1 install.sh: expected one argument, the helpers folder" "$status $err"
    run_script "$helpers/install.sh" "/nowhere"
    nowhere_binary=$([ "$platform" = linux ] && echo /nowhere/LerchrufWakeHelper || echo /nowhere/../../Helpers/LerchrufWakeHelper)
    check "$platform: install without the binary fails" \
        same "1 install.sh: helper binary not found at: $nowhere_binary" "$status $err"
    fail_tool=$([ "$platform" = linux ] && echo systemctl || echo launchctl)
    touch "$root/stubs/fail-$fail_tool"
    run_script "$helpers/install.sh" "$helpers"
    check "$platform: a failing $fail_tool fails the install" \
        bash -c '[ "$1" -ne 0 ] && grep -q "install.sh: step failed" <<<"$2"' _ "$status" "$err"
    if [ "$platform" = macos ]; then
        # launchctl answers that the daemon is loaded but refuses to unload it.
        mkdir -p "$root/tmp/launchd"
        touch "$root/tmp/launchd/de.feinkram.lerchruf.wake-helper"
        echo bootout >"$root/stubs/fail-launchctl"
    fi
    run_script "$helpers/uninstall.sh"
    check "$platform: a failing $fail_tool fails the uninstall" \
        bash -c '[ "$1" -ne 0 ] && grep -q "uninstall.sh: step failed" <<<"$2"' _ "$status" "$err"
    rm -f "$root/stubs/fail-$fail_tool"
    run_script "$helpers/uninstall.sh"
    check "$platform: uninstall after the failures" same "0 false" "$status $(installed)"

    # A data folder replaced by a symbolic link is refused, and its target keeps its mode.
    rm -rf "${root:?}$data_dir"
    mkdir -p "$root/tmp/target"
    chmod 0755 "$root/tmp/target"
    ln -s /tmp/target "$root$data_dir"
    run_script "$helpers/install.sh" "$helpers"
    check "$platform: a data folder that is a symbolic link is refused" \
        same "1 install.sh: data folder is a symbolic link, not touching it: $data_dir 755" \
        "$status $err $(stat -c %a "$root/tmp/target")"
    run_script "$helpers/uninstall.sh"
    rm -f "${root:?}$data_dir"

    # Another user swaps a link to a folder of a third user in and out at the data folder's name
    # while the install runs, in a parent that every user may write (as /Users/Shared is). The
    # folder is theirs at first, as the app leaves it when it writes the schedule before any
    # install. Whatever the timing, the install never changes the target's owner or mode, and an
    # install that reports success leaves a real folder of root's with mode 1777 in place.
    chmod 1777 "$root$data_parent"
    mkdir -p "$root/tmp/decoy"
    chown 502:502 "$root/tmp/decoy"
    chmod 0700 "$root/tmp/decoy"
    untouched="700 502 502 $(stat -c '%a %u %g' "$root$data_parent")"
    swapped_wrong=""
    refused=0
    succeeded=0
    for ((round = 1; round <= race_rounds; round++)); do
        rm -rf "${root:?}$data_dir" "${root:?}$data_dir.away"
        mkdir "$root$data_dir"
        chown 501:501 "$root$data_dir"
        chmod 0777 "$root$data_dir"
        rm -f "$root/tmp/stop-swapping"
        as_user 501 bash -c '
            folder=$1
            while [ ! -e /tmp/stop-swapping ]; do
                mv -T "$folder" "$folder.away" 2>/dev/null
                ln -sT /tmp/decoy "$folder" 2>/dev/null
                rm -f "$folder" 2>/dev/null
                mv -T "$folder.away" "$folder" 2>/dev/null
            done' _ "$data_dir" &
        swapper=$!
        run_script "$helpers/install.sh" "$helpers"
        touch "$root/tmp/stop-swapping"
        wait "$swapper"
        now="$(stat -c '%a %u %g' "$root/tmp/decoy" "$root$data_parent" | tr '\n' ' ')"
        if [ "${now% }" != "$untouched" ]; then
            swapped_wrong="round $round: decoy and parent now $now (exit $status: $err)"
            break
        fi
        if [ "$status" -eq 0 ]; then
            succeeded=$((succeeded + 1))
            state=$(stat -c '%F %a %u' "$root$data_dir")
            if [ "$state" != "directory 1777 0" ]; then
                swapped_wrong="round $round: install succeeded but left $data_dir as: $state"
                break
            fi
        else
            refused=$((refused + 1))
            if ! grep -q "^install.sh: data folder" <<<"$err"; then
                swapped_wrong="round $round: install failed for another reason: $err"
                break
            fi
        fi
    done
    echo "         $platform: $succeeded installed, $refused refused"
    check "$platform: a link swapped in during the install never redirects its changes" same "" "$swapped_wrong"
    run_script "$helpers/uninstall.sh"
    rm -rf "${root:?}$data_dir" "${root:?}$data_dir.away" "$root/tmp/decoy"
done

umount -R "$root" && rm -rf "$work"
echo "Totals: $failures failed"
[ "$failures" -eq 0 ]
