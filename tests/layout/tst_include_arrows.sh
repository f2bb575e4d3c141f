#!/usr/bin/env bash
# Each library includes only itself and the libraries below it:
#   shell -> ui -> {core, sound, i18n} -> base;  shell -> host -> {schedule, base};  helper -> {schedule, base};
#   sound/output (the sound output module) -> sound/SoundOutput.h only.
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
# The sound output module (sound/output) is loaded at run time and carries no code of the program:
# it includes only the interface it implements and itself, and nothing outside it includes it.
while IFS= read -r line; do
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    case $header in
    sound/SoundOutput.h | sound/SampleLayout.h | sound/output/*) ;;
    *)
        echo "${line%%:*} includes $header: sound/output/ includes only sound/SoundOutput.h, sound/SampleLayout.h and itself"
        status=1
        ;;
    esac
done < <(grep -rnE '^\s*#\s*include "[^/"]+/' "$root/sound/output" --include='*.h' --include='*.cpp' | sed "s|^$root/||")
if grep -rnE '^\s*#\s*include "sound/output/' "$root" --include='*.h' --include='*.cpp' --exclude-dir=build \
    --exclude-dir=.git | grep -v "^$root/sound/output/"; then
    echo "only the sound output module includes sound/output/: the program reaches it through sound/SoundOutput.h"
    status=1
fi
[ $status -eq 0 ] && echo "every include follows the library arrows"
exit $status
