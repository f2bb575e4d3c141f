#!/usr/bin/env bash
# Removes the Lerchruf wake helper and the one of the product's former name: stops the service and
# deletes the service file and the daemon. The data folders (schedule and log) are left in place.
# Run as root, without arguments.
set -Eeuo pipefail

fail() {
    echo "uninstall.sh: $*" >&2
    exit 1
}
trap 'fail "step failed (line $LINENO): $BASH_COMMAND"' ERR

[ "$#" -eq 0 ] || fail "expected no arguments"
[ "$(id -u)" -eq 0 ] || fail "must run as root"

case "$(uname -s)" in
Darwin) platform=macos ;;
Linux) platform=linux ;;
*) fail "unsupported system: $(uname -s)" ;;
esac

# One install or uninstall at a time (install.sh takes the same lock): the second waits until the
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

# Stops and removes one installation: $1 label, $2 executable, $3 the folder the executable leads
# to on macOS, with the daemon and its frameworks (none for the former installation).
remove_installation() {
    local label=$1 executable=$2 support_dir=${3:-}
    local service_file
    case "$platform" in
    macos)
        service_file="/Library/LaunchDaemons/$label.plist"
        if launchctl print "system/$label" >/dev/null 2>&1; then
            launchctl bootout "system/$label"
            echo "Stopped the launch daemon $label"
        fi
        ;;
    linux)
        service_file="/etc/systemd/system/$label.service"
        if [ -e "$service_file" ] || [ -L "$service_file" ]; then
            systemctl disable --now "$label.service"
            echo "Stopped and disabled the service $label.service"
        fi
        ;;
    esac
    if [ -e "$service_file" ] || [ -L "$service_file" ]; then
        rm -f "$service_file"
        echo "Removed $service_file"
    fi
    if [ -e "$executable" ] || [ -L "$executable" ]; then
        rm -f "$executable"
        echo "Removed $executable"
    fi
    if [ "$platform" = macos ] && [ -n "$support_dir" ] && { [ -e "$support_dir" ] || [ -L "$support_dir" ]; }; then
        rm -rf "$support_dir"
        rmdir "$(dirname "$support_dir")" 2>/dev/null || true # only when nothing else is left in it
        echo "Removed $support_dir"
    fi
}

remove_installation "de.feinkram.lerchruf.wake-helper" "/usr/local/bin/LerchrufWakeHelper" \
    "/Library/Application Support/Lerchruf/WakeHelper"
remove_installation "com.hornwache.wake-helper" "/usr/local/bin/HornwacheWakeHelper"
if [ "$platform" = linux ]; then
    systemctl daemon-reload
fi
echo "The wake helper is uninstalled; the data folders are kept."
