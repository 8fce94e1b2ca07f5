#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test, when
# any is missing: through apt-get as root, or with sudo. Fast when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  librsvg2-dev libcairo2-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xdg-utils
  xvfb
)

# Wanted but not needed: Debian's package checker, which the package test
# runs (that test is skipped, saying so, where lintian could not be installed).
optional=(lintian)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
  installed "$p" || missing_optional+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
elif [ ${#missing[@]} -eq 0 ]; then
  echo "setup: not installing ${missing_optional[*]} (neither root nor sudo is available)" >&2
  exit 0
else
  echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  echo "setup: install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]} ${missing_optional[*]}" >&2
"${as_root[@]}" apt-get update -qq >&2 || true
if [ ${#missing[@]} -gt 0 ] &&
   ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2; then
  echo "setup: could not install: ${missing[*]}" >&2
  echo "setup: install them by hand with: apt-get install ${missing[*]}" >&2
  exit 1
fi
if [ ${#missing_optional[@]} -gt 0 ] &&
   ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing_optional[@]}" >&2; then
  echo "setup: could not install ${missing_optional[*]}; the tests that use it are skipped" >&2
fi
