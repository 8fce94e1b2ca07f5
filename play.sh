#!/usr/bin/env bash
# Sets up, builds and starts the game. Arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target stolen-kisses
exec ./build/main/stolen-kisses "$@"
