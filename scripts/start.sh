#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine or Mac, builds Lerchruf and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLERCHRUF_BUILD_TESTS=OFF -DLERCHRUF_BUILD_BENCH=OFF >/dev/null
cmake --build build/app --target lerchruf
if [ "$(uname -s)" = Darwin ]; then
    # The bundle's own program, so that its messages stay on this console.
    exec build/app/shell/Lerchruf.app/Contents/MacOS/Lerchruf
fi
exec build/app/shell/lerchruf
