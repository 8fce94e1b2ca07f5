#!/usr/bin/env bash
# Installs the Debian 12 packages the web build and its tests need, when any is
# missing: emscripten, the source tools that fetch the SDL2 family's sources,
# Node.js and Chromium (the tests' browser; it also draws the page's icons).
#   tools/web-setup.sh --engines   also the other browser engines the tests run
#     the page in: Firefox ESR, and WebKitGTK's WebKitWebDriver with its
#     MiniBrowser, with Mesa's software GL for their WebGL and xauth for
#     xvfb-run. These are optional: an engine that cannot be installed is left
#     out, saying so, and its tests are skipped.
set -euo pipefail

engines=0
[ "${1:-}" = --engines ] && engines=1

missingOf() {  # the packages of "$@" that are not installed
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

as_root=()
install() {  # install PACKAGE...: false when apt-get cannot
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "web-setup: install them with: apt-get install $*" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  echo "web-setup: installing $*" >&2
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${updated:-}" ]; then
    "${as_root[@]}" apt-get update -qq >&2 || return 1
    updated=1
  fi
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$@" >&2
}

# The -dev packages name the versions of the library sources built for the web.
packages=(emscripten dpkg-dev chromium nodejs libfreetype-dev libharfbuzz-dev
          libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev)
mapfile -t missing < <(missingOf "${packages[@]}")
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ] && ! install "${missing[@]}"; then
  echo "web-setup: could not install: ${missing[*]}" >&2
  exit 1
fi

[ "$engines" = 1 ] || exit 0
for engine in "firefox-esr libgl1-mesa-dri xauth" "webkit2gtk-driver libgl1-mesa-dri xauth"; do
  read -ra group <<<"$engine"
  mapfile -t missing < <(missingOf "${group[@]}")
  if [ ${#missing[@]} -gt 0 ] && ! install "${missing[@]}"; then
    echo "web-setup: could not install ${missing[*]}: the tests in ${group[0]} will be skipped" >&2
  fi
done
exit 0
