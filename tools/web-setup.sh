#!/usr/bin/env bash
# Installs the Debian 12 packages the web build and its tests need, when any is
# missing: emscripten, the source tools that fetch the SDL2 family's sources,
# Node.js and Chromium (the tests' browser; it also draws the page's icons).
set -euo pipefail

# The -dev packages name the versions of the library sources built for the web.
packages=(emscripten dpkg-dev chromium nodejs libfreetype-dev libharfbuzz-dev
          libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "web-setup: installing ${missing[*]}" >&2
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "web-setup: install them with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ! { "${as_root[@]}" apt-get update -qq && "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >&2; then
  echo "web-setup: could not install: ${missing[*]}" >&2
  exit 1
fi
