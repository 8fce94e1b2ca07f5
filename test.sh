#!/usr/bin/env bash
# Sets up, builds and runs every test: once as a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the web build in
# Chromium, Firefox ESR and WebKitGTK.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
jobs=$(nproc)
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"
[ -f build-asan/build.ninja ] || cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSK_SANITIZE=ON >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
# The web build in every browser engine (builds the page; skipped, saying
# why, only where its toolchain or an engine cannot be installed).
bash tools/web-test.sh
