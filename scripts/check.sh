#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (or a Mac), checks that the C++ files are clang-formatted,
# builds Lerchruf and runs every test: the normal build with warnings as errors, the Debian package
# made from it, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# libFuzzer targets for a minute each.
# On macOS the steps that only Linux has are skipped, each saying so: the test sound server (the
# tests that need it skip themselves), the Debian package (the application bundle is checked
# instead), the formatting unless Debian's clang-format 14 is at hand (another version formats
# differently), and the fuzzers when the compiler has no libFuzzer (Apple's clang has none).
# Runs with macOS's bash 3.2 too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh

macos=false
[ "$(uname -s)" = Darwin ] && macos=true
skip() { echo "-- skipped on macOS: $*"; }

echo "== formatting =="
if $macos && ! clang-format --version 2>/dev/null | grep -q "version 14\."; then
    skip "formatting, which is checked with Debian's clang-format 14"
else
    bash scripts/check-format.sh
fi

if $macos; then jobs=$(sysctl -n hw.ncpu); else jobs=$(nproc); fi

# A private PulseAudio server with a null sink, so the audio tests play through a real QAudioSink.
if $macos; then
    skip "the test sound server (PulseAudio)"
else
    source scripts/test-audio-server.sh
    start_test_audio_server
    trap stop_test_audio_server EXIT
fi

echo "== normal build =="
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLERCHRUF_WERROR=ON >/dev/null
cmake --build build/check -j "$jobs"
ctest --test-dir build/check --output-on-failure -j "$jobs"

if $macos; then
    echo "== application bundle =="
    skip "the Debian package"
    bash scripts/check-bundle.sh build/check
else
    echo "== Debian package =="
    bash scripts/check-package.sh build/check
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
# (no bundle deployment here: the tests link the libraries, and Qt stays where Homebrew put it)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLERCHRUF_WERROR=ON -DLERCHRUF_SANITIZE=ON \
    -DLERCHRUF_BUILD_BENCH=OFF -DLERCHRUF_MACOS_DEPLOY=OFF >/dev/null
cmake --build build/asan -j "$jobs"
# Apple's AddressSanitizer has no leak checker on macOS; asking for one stops every test.
leaks=1
$macos && leaks=0
ASAN_OPTIONS="detect_leaks=$leaks:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzzers =="
if $macos && ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    skip "the fuzzers: this clang has no libFuzzer (Homebrew's llvm has one: put its bin first on PATH)"
    echo "== all checks passed =="
    exit 0
fi
CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLERCHRUF_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
fuzz_seconds=${LERCHRUF_FUZZ_SECONDS:-60}
# The fuzzers run side by side (each for the full time), each with its own copy of its seeds; a
# fuzzer that finds a fault ends with a non-zero status, and its output is shown whole.
fuzz_dir=$(mktemp -d)
pids=""
for fuzzer in $(find build/fuzz/fuzz -maxdepth 3 -type f -name 'fuzz_*' -perm -u+x | sort); do
    name=$(basename "$fuzzer")
    echo "-- $fuzzer for ${fuzz_seconds}s"
    mkdir "$fuzz_dir/$name.corpus"
    seeds="$root/fuzz/corpus/$name"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$fuzz_dir/$name.corpus"/
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$fuzz_dir/$name.corpus" \
        >"$fuzz_dir/$name.log" 2>&1 &
    pids="$pids $!:$name"
done
fuzz_failed=false
for entry in $pids; do
    name=${entry#*:}
    if wait "${entry%%:*}"; then
        echo "-- $name"
        tail -n 3 "$fuzz_dir/$name.log"
    else
        echo "-- $name FOUND A FAULT:"
        cat "$fuzz_dir/$name.log"
        fuzz_failed=true
    fi
done
rm -rf "$fuzz_dir"
if $fuzz_failed; then exit 1; fi
echo "== all checks passed =="
