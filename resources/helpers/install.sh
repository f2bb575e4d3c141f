#!/usr/bin/env bash
# Installs the Lerchruf wake helper as a system service. Run as root (the app runs it through the
# system's approval dialog) with one argument: the folder that holds this script, the daemon
# LerchrufWakeHelper and the service templates. Running it again over an installed helper
# replaces the daemon and the service file and restarts the service.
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
# Temporary files not yet renamed into place are removed however the script ends. (The empty-array
# form keeps macOS's bash 3.2, which the app runs this with, happy under `set -u`.)
temporaries=()
trap 'rm -f ${temporaries[@]+"${temporaries[@]}"}' EXIT

[ "$#" -eq 1 ] || fail "expected one argument, the helpers folder"
helpers=$1
binary="$helpers/LerchrufWakeHelper"
[ -f "$binary" ] || fail "helper binary not found at: $binary"
[ "$(id -u)" -eq 0 ] || fail "must run as root"

case "$(uname -s)" in
Darwin)
    platform=macos
    service_file="/Library/LaunchDaemons/$label.plist"
    template="$helpers/wake-helper.plist.in"
    data_dir="/Users/Shared/Lerchruf"
    ;;
Linux)
    platform=linux
    service_file="/etc/systemd/system/$label.service"
    template="$helpers/wake-helper.service.in"
    data_dir="/var/lib/lerchruf"
    ;;
*)
    fail "unsupported system: $(uname -s)"
    ;;
esac
[ -f "$template" ] || fail "service template not found at: $template"
# The data folder's parent may be writable by every user (/Users/Shared): a symbolic link put in
# its place must not make us change the mode of whatever it points to.
if [ -L "$data_dir" ]; then
    fail "data folder is a symbolic link, not touching it: $data_dir"
fi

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

mkdir -p "$(dirname "$executable")" "$(dirname "$service_file")"
place "$binary" "$executable" 0755
echo "Installed the wake helper at $executable"

unit=$(<"$template")
unit=${unit//@LABEL@/$label}
unit=${unit//@EXECUTABLE@/$executable}
rendered=$(mktemp "${TMPDIR:-/tmp}/lerchruf-service.XXXXXX")
temporaries+=("$rendered")
printf '%s\n' "$unit" >"$rendered"
place "$rendered" "$service_file" 0644
echo "Wrote the service file $service_file"

# Every user's app writes the schedule here, so the folder is writable by all; the sticky bit
# keeps one user from deleting or replacing files that another user (or the daemon) owns.
mkdir -p "$data_dir"
chown "$owner" "$data_dir"
chmod 1777 "$data_dir"
echo "Prepared the data folder $data_dir (mode 1777)"

case "$platform" in
macos)
    if launchctl print "system/$label" >/dev/null 2>&1; then
        launchctl bootout "system/$label"
    fi
    launchctl bootstrap system "$service_file"
    launchctl enable "system/$label"
    echo "Loaded and started the launch daemon $label"
    ;;
linux)
    systemctl daemon-reload
    systemctl enable "$label.service"
    systemctl restart "$label.service"
    echo "Enabled and started the service $label.service"
    ;;
esac
