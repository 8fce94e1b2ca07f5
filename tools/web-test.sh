#!/usr/bin/env bash
# The web build's tests: builds the page (./web.sh --build-only), installs
# playwright-core once per machine outside the clone, and runs
# tests/web/*.test.cjs in headless Chromium against the desktop game's
# pictures (build/main/stolen-kisses, made by ./test.sh before this runs).
# When the toolchain cannot be had on this machine (no emscripten or no
# Chromium and no way to install them) the tests are skipped, saying why.
set -euo pipefail
cd "$(dirname "$0")/.."

playwright_version=1.66.1
cache=${SK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stolen-kisses-web}

if ! bash tools/web-setup.sh || ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
  echo "web tests: SKIPPED: the web toolchain (emscripten, chromium, node) could not be installed on this machine" >&2
  exit 0
fi
./web.sh --build-only

modules="$cache/npm-playwright-core-$playwright_version"
if [ ! -f "$modules/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$modules"
  npm install --prefix "$modules" --no-audit --no-fund --no-save "playwright-core@$playwright_version" >&2
fi

[ -x build/main/stolen-kisses ] || cmake --build build --target stolen-kisses
NODE_PATH="$modules/node_modules" SK_SITE=build-web/site SK_DESKTOP_BIN=build/main/stolen-kisses \
  SK_CHROMIUM="$(command -v chromium)" node --test --test-concurrency=1 tests/web/
