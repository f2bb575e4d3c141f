#!/usr/bin/env bash
# Each library includes only itself and the libraries below it:
#   shell -> ui -> {core, sound, i18n} -> base;  shell -> host -> {schedule, base};  helper -> {schedule, base}.
# Fails naming every include that crosses another way.
set -euo pipefail
root=${1:?source root}
declare -A allowed=(
    [base]="base"
    [schedule]="schedule base"
    [core]="core base"
    [sound]="sound base"
    [i18n]="i18n base"
    [ui]="ui core sound i18n base"
    [host]="host schedule base"
    [helper]="helper schedule base"
    [shell]="shell ui core sound i18n host schedule base"
)
status=0
for library in "${!allowed[@]}"; do
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
        if [[ " ${allowed[$library]} " != *" $target "* ]]; then
            echo "$file includes $target/, which $library/ may not use: ${line#*:}"
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include "[^/"]+/' "$root/$library" --include='*.h' --include='*.cpp' | sed "s|^$root/||")
    if grep -rnE '^\s*#\s*include "[^/"]+"' "$root/$library" --include='*.h' --include='*.cpp' | grep -v '\.moc"'; then
        echo "includes in $library/ must name the header from the source root"
        status=1
    fi
done
[ $status -eq 0 ] && echo "every include follows the library arrows"
exit $status
