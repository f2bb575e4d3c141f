#!/usr/bin/env bash
# The macOS branch of scripts/install-deps.sh, run on any system with a stub uname answering Darwin
# and stub brew, apt-get, dpkg-query and sudo first on PATH, each recording its command line. On a
# Mac it must ask Homebrew, and only Homebrew, for what is missing of Qt, CMake, Ninja and bash.
#
# Usage: tst_install_deps.sh <source root>
set -uo pipefail
script="$1/scripts/install-deps.sh"

failures=0
check() { # description, expected, actual
    if [ "$2" == "$3" ]; then
        echo "PASS   : $1"
    else
        echo "FAIL!  : $1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/         /'
        failures=$((failures + 1))
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case: installed formulae (blank-separated, "-" for none, "no-brew" for no Homebrew at all);
# expected exit status; expected calls (brew's "list" queries left out); a text the output must hold
cases=(
    "-|0|brew install qt cmake ninja bash|Installing with Homebrew: qt cmake ninja bash"
    "qt cmake ninja bash|0||"
    "qt bash|0|brew install cmake ninja|Installing with Homebrew: cmake ninja"
    "no-brew|1||Homebrew is needed on macOS"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r installed status calls says <<<"$entry"
    stubs="$work/stubs"
    rm -rf "$stubs" && mkdir -p "$stubs"
    : >"$work/calls"
    printf '#!/bin/sh\necho Darwin\n' >"$stubs/uname"
    for tool in apt-get dpkg-query sudo brew; do
        [ "$tool" = brew ] && [ "$installed" = no-brew ] && continue
        cat >"$stubs/$tool" <<STUB
#!/bin/sh
if [ "\$(basename "\$0")" = brew ] && [ "\$1" = list ]; then
    case " $installed " in *" \$3 "*) echo "\$3 1.0"; exit 0 ;; esac
    exit 1
fi
echo "\$(basename "\$0") \$*" >>"$work/calls"
STUB
    done
    chmod 755 "$stubs"/*
    output=$(env -i HOME="$work" PATH="$stubs:/usr/bin:/bin" bash "$script" 2>&1)
    actual_status=$?
    check "installed [$installed]: exit status" "$status" "$actual_status"
    check "installed [$installed]: what is asked of the package managers" "$calls" "$(cat "$work/calls")"
    if [ -n "$says" ]; then
        check "installed [$installed]: says '$says'" "yes" "$(grep -qF "$says" <<<"$output" && echo yes || echo "no: $output")"
    fi
done

echo "Totals: $failures failed"
[ "$failures" -eq 0 ]
