#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, checks that the C++ files are clang-formatted, builds Lerchruf
# and runs every test: the normal build with
# warnings as errors, the Debian package made from it, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the libFuzzer targets for a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh

echo "== formatting =="
bash scripts/check-format.sh

jobs=$(nproc)

# A private PulseAudio server with a null sink, so the audio tests play through a real QAudioSink.
source scripts/test-audio-server.sh
start_test_audio_server
trap stop_test_audio_server EXIT

echo "== normal build =="
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLERCHRUF_WERROR=ON >/dev/null
cmake --build build/check -j "$jobs"
ctest --test-dir build/check --output-on-failure -j "$jobs"

echo "== Debian package =="
bash scripts/check-package.sh build/check

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLERCHRUF_WERROR=ON -DLERCHRUF_SANITIZE=ON \
    -DLERCHRUF_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzzers =="
CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLERCHRUF_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
fuzz_seconds=${LERCHRUF_FUZZ_SECONDS:-60}
for fuzzer in $(find build/fuzz/fuzz -maxdepth 3 -type f -name 'fuzz_*' -perm -u+x | sort); do
    echo "-- $fuzzer for ${fuzz_seconds}s"
    corpus=$(mktemp -d)
    seeds="$root/fuzz/corpus/$(basename "$fuzzer")"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
done
echo "== all checks passed =="
