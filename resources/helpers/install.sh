#!/usr/bin/env bash
# Installs the Lerchruf wake helper as a system service. Run as root (the app runs it through the
# system's approval dialog) with one argument: the folder that holds this script and the service
# templates. The daemon LerchrufWakeHelper lies beside them in an install tree; in the macOS bundle
# it lies in Contents/Helpers with Qt in Contents/Frameworks (cmake/LerchrufHelperFiles.cmake keeps
# the list of these places). Running it again over an installed helper replaces the daemon and the
# service file and restarts the service.
set -Eeuo pipefail
umask 022

readonly label="de.feinkram.lerchruf.wake-helper"
readonly executable="/usr/local/bin/LerchrufWakeHelper"
# root and its group (wheel on macOS), by number so that it means the same everywhere
readonly owner="0:0"

fail() {
    echo "install.sh: $*" >&2
    exit 1
}
trap 'fail "step failed (line $LINENO): $BASH_COMMAND"' ERR
# Temporary files and folders not yet renamed into place are removed however the script ends. (The
# empty-array form keeps macOS's bash 3.2, which the app runs this with, happy under `set -u`.)
temporaries=()
trap 'rm -rf ${temporaries[@]+"${temporaries[@]}"}' EXIT

[ "$#" -eq 1 ] || fail "expected one argument, the helpers folder"
helpers=$1

case "$(uname -s)" in
Darwin)
    platform=macos
    service_file="/Library/LaunchDaemons/$label.plist"
    template="$helpers/wake-helper.plist.in"
    data_dir="/Users/Shared/Lerchruf"
    binary="$helpers/../../Helpers/LerchrufWakeHelper"
    frameworks="$helpers/../../Frameworks"
    # The daemon finds Qt beside itself (../Frameworks, as macdeployqt wrote it into the daemon and
    # the frameworks), so it is installed with its own copy of them, laid out as in the bundle, in
    # a folder of root's; launchd runs it from there, and $executable names it.
    support_dir="/Library/Application Support/Lerchruf/WakeHelper"
    daemon="$support_dir/MacOS/LerchrufWakeHelper"
    ;;
Linux)
    platform=linux
    service_file="/etc/systemd/system/$label.service"
    template="$helpers/wake-helper.service.in"
    data_dir="/var/lib/lerchruf"
    binary="$helpers/LerchrufWakeHelper"
    daemon="$executable"
    ;;
*)
    fail "unsupported system: $(uname -s)"
    ;;
esac
[ -f "$binary" ] || fail "helper binary not found at: $binary"
[ "$(id -u)" -eq 0 ] || fail "must run as root"
# One install or uninstall at a time (uninstall.sh takes the same lock): the second waits until the
# first has ended, so each leaves the helper wholly installed or wholly removed. The lock lives in a
# folder only root may write, on a descriptor kept open until this script ends; the kernel lets go
# of it then, however the script ends. (flock(1) is Linux's; macOS has perl's flock instead.)
readonly lock_file="/var/run/de.feinkram.lerchruf.wake-helper.lock"
mkdir -p "$(dirname "$lock_file")"
exec 9>>"$lock_file"
if [ "$platform" = macos ]; then
    perl -MFcntl=:flock -e 'open(my $lock, ">>&=", 9) or die "$!\n"; flock($lock, LOCK_EX) or die "$!\n"'
else
    flock 9
fi
[ -f "$template" ] || fail "service template not found at: $template"
if [ "$platform" = macos ] && [ ! -d "$frameworks" ]; then
    fail "the daemon's frameworks are not found at: $frameworks"
fi
# The data folder's parent may be writable by every user (/Users/Shared): a symbolic link put in
# its place must not make us change the mode of whatever it points to.
if [ -L "$data_dir" ]; then
    fail "data folder is a symbolic link, not touching it: $data_dir"
fi

# Makes $data_dir a real folder of root's with mode 1777 without ever following a symbolic link.
# Another user may swap a link to any folder in and out at its name between any two steps (and
# move the folder itself away while it is still theirs, as the app creates it when it writes the
# schedule first). So the folder is created without -p, which fails on anything already there,
# and its owner and mode are changed on the folder this shell stands in ("."), never through the
# name: before the change the folder we stand in must be the one at the folder's place (a link at
# the name leads elsewhere), and after chown it is root's, which no other user can move out of a
# sticky parent, so checking again makes sure that the mode goes to the folder that stays in place.
# (GNU chmod has no option to leave a link alone, and `cd -P` + /bin/pwd -P work on both systems:
# pwd asks the kernel where the folder we stand in is, where bash's own pwd might read the names.)
prepare_data_folder() {
    local parent expected
    parent=$(dirname "$data_dir")
    mkdir -p "$parent"
    expected="$(cd -P "$parent" && /bin/pwd -P)/$(basename "$data_dir")"
    if ! mkdir "$data_dir" 2>/dev/null && [ ! -d "$data_dir" ]; then
        fail "data folder cannot be created: $data_dir"
    fi
    cd -P "$data_dir" || fail "data folder cannot be entered: $data_dir"
    if [ "$(/bin/pwd -P)" != "$expected" ]; then
        fail "data folder is a symbolic link, not touching it: $data_dir"
    fi
    chown "$owner" .
    if [ "$(/bin/pwd -P)" != "$expected" ] || [ ! -O . ]; then
        fail "data folder was replaced while it was prepared, not touching it: $data_dir"
    fi
    chmod 1777 .
    cd /
}

# Copies $1 to $2 with mode $3 through a temporary file and a rename,
# so that a running daemon's file is replaced, never rewritten in place.
place() {
    local source=$1 target=$2 mode=$3
    local temporary
    temporary=$(mktemp "$target.XXXXXX")
    temporaries+=("$temporary")
    cp "$source" "$temporary"
    chown "$owner" "$temporary"
    chmod "$mode" "$temporary"
    mv -f "$temporary" "$target"
}

# macOS: the daemon and its frameworks, made whole in a temporary folder beside their place and
# then put there in one rename. Links inside the frameworks stay links.
place_support_folder() {
    local staging
    mkdir -p "$(dirname "$support_dir")"
    staging=$(mktemp -d "$support_dir.XXXXXX")
    temporaries+=("$staging")
    mkdir "$staging/MacOS"
    cp "$binary" "$staging/MacOS/LerchrufWakeHelper"
    cp -RP "$frameworks" "$staging/Frameworks"
    chown -R -h "$owner" "$staging"
    chmod -R go-w "$staging"
    chmod 0755 "$staging" "$staging/MacOS/LerchrufWakeHelper"
    rm -rf "$support_dir"
    mv "$staging" "$support_dir"
}

mkdir -p "$(dirname "$executable")" "$(dirname "$service_file")"
if [ "$platform" = macos ]; then
    place_support_folder
    # A relative link, so that it leads to the daemon whichever root the folders are seen from.
    ln -sfn "../../..$daemon" "$executable"
    echo "Installed the wake helper at $daemon (linked from $executable)"
else
    place "$binary" "$executable" 0755
    echo "Installed the wake helper at $executable"
fi

unit=$(<"$template")
unit=${unit//@LABEL@/$label}
unit=${unit//@EXECUTABLE@/$daemon}
rendered=$(mktemp "${TMPDIR:-/tmp}/lerchruf-service.XXXXXX")
temporaries+=("$rendered")
printf '%s\n' "$unit" >"$rendered"
place "$rendered" "$service_file" 0644
echo "Wrote the service file $service_file"

# Every user's app writes the schedule here, so the folder is writable by all; the sticky bit
# keeps one user from deleting or replacing files that another user (or the daemon) owns.
prepare_data_folder
echo "Prepared the data folder $data_dir (mode 1777)"

case "$platform" in
macos)
    if launchctl print "system/$label" >/dev/null 2>&1; then
        launchctl bootout "system/$label"
    fi
    # A service that was disabled (launchctl disable, which outlives the daemon's removal) is not
    # loaded until it is enabled again, so enabling comes first.
    launchctl enable "system/$label"
    launchctl bootstrap system "$service_file"
    echo "Loaded and started the launch daemon $label"
    ;;
linux)
    systemctl daemon-reload
    systemctl enable "$label.service"
    systemctl restart "$label.service"
    echo "Enabled and started the service $label.service"
    ;;
esac
