#!/usr/bin/env bash
# The web build's tests: builds the page (./web.sh --build-only), installs the
# browser drivers from tests/web's lockfile once per machine outside the clone
# (playwright-core, puppeteer-core, selenium-webdriver), and runs
# tests/web/*.test.cjs: page.test.cjs in headless Chromium against the
# desktop game's pictures (build/main/stolen-kisses, made by ./test.sh before
# this runs), engines.test.cjs in Firefox ESR, WebKitGTK and Chromium without
# WebGL, under xvfb-run (Firefox's WebGL and the MiniBrowser need an X display).
# When the toolchain cannot be had on this machine (no emscripten or no
# Chromium and no way to install them) the tests are skipped, saying why; so
# is an engine that cannot be installed.
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${SK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stolen-kisses-web}

if ! bash tools/web-setup.sh --engines || ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
  echo "web tests: SKIPPED: the web toolchain (emscripten, chromium, node) could not be installed on this machine" >&2
  exit 0
fi
./web.sh --build-only

# The drivers, exactly as locked; made again only when the lockfile changes.
key=$(cat tests/web/package.json tests/web/package-lock.json | sha256sum | cut -c1-16)
modules="$cache/npm-$key"
if [ ! -f "$modules/.complete" ]; then
  mkdir -p "$cache"
  exec 8>"$cache/.npm-lock"
  flock 8
  if [ ! -f "$modules/.complete" ]; then
    rm -rf "$modules"
    mkdir -p "$modules"
    cp tests/web/package.json tests/web/package-lock.json "$modules/"
    # No install scripts: nothing may fetch a browser of its own.
    npm ci --prefix "$modules" --no-audit --no-fund --ignore-scripts --loglevel=error >&2
    touch "$modules/.complete"
  fi
  exec 8>&-
fi

# An X server of its own for the engines that need one (headless Chromium does not).
display=()
if command -v xvfb-run >/dev/null && command -v xauth >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 2560x1440x24")
else
  echo "web tests: no xvfb-run: Firefox and WebKit are skipped" >&2
fi

[ -x build/main/stolen-kisses ] || cmake --build build --target stolen-kisses
NODE_PATH="$modules/node_modules" SK_SITE=build-web/site SK_DESKTOP_BIN=build/main/stolen-kisses \
  SK_CHROMIUM="$(command -v chromium)" "${display[@]}" node --test --test-concurrency=1 tests/web/
