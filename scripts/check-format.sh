#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not formatted as .clang-format says.
# Fix with: clang-format -i <file>...
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.mm')
else
    mapfile -d '' files < <(find base schedule core sound i18n ui host helper shell tests bench fuzz \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print0 | sort -z)
fi
# One run over every file; its complaints start with "<file>:<line>:<col>: error:".
status=0
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(grep -oE '^[^:[:space:]]+:[0-9]+:[0-9]+: (error|warning):' <<<"$report" | cut -d: -f1 | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "not clang-formatted (run clang-format -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
if [ $status -ne 0 ]; then
    echo "clang-format failed:"
    echo "$report"
    exit 1
fi
echo "all ${#files[@]} C++ files are clang-formatted"
