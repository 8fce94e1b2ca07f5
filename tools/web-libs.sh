#!/usr/bin/env bash
# Builds the SDL2 family (SDL2, freetype, harfbuzz, SDL2_ttf, SDL2_mixer, SDL2_image) for
# WebAssembly from Debian's own source packages, static, into a prefix outside
# the clone, and prints that prefix. Debian's emscripten has no ports, so the
# libraries are made here once per machine and kept: the prefix is keyed by the
# emscripten version, the versions of the source packages and this recipe, so
# a change of any of them builds a new prefix and nothing else does.
#
# The cache lives in $SK_WEB_CACHE (default ~/.cache/stolen-kisses-web).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${SK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stolen-kisses-web}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Source package -> a binary package of it whose installed version names it.
sources=(libsdl2:libsdl2-dev freetype:libfreetype-dev harfbuzz:libharfbuzz-dev libsdl2-ttf:libsdl2-ttf-dev
         libsdl2-mixer:libsdl2-mixer-dev libsdl2-image:libsdl2-image-dev)

versions="emscripten=$(dpkg-query -W -f='${Version}' emscripten)"
for s in "${sources[@]}"; do
  versions+=" ${s%%:*}=$(dpkg-query -W -f='${Version}' "${s#*:}")"
done
recipe=$(sha256sum "$here/web-libs.sh" | cut -c1-12)
key=$(printf '%s %s' "$versions" "$recipe" | sha256sum | cut -c1-16)
prefix="$cache/libs-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# One build at a time per cache: a second caller waits and then finds it made.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "web-libs: building the wasm libraries into $prefix ($versions)" >&2

# apt-get source needs a deb-src twin of the machine's Debian entry.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src=/etc/apt/sources.list.d/stolen-kisses-src.sources
  sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources | sed 's/^Types: deb$/Types: deb-src/' |
    "${as_root[@]}" tee "$src" >/dev/null
  "${as_root[@]}" apt-get update -qq >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sk-web-libs.XXXXXX")
trap '[ "${keep:-0}" = 1 ] || rm -rf "$work"' EXIT
cd "$work"
for s in "${sources[@]}"; do
  name=${s%%:*}
  ver=$(dpkg-query -W -f='${Version}' "${s#*:}")
  apt-get source -qq --download-only "$name=$ver" >&2 2>/dev/null || apt-get source -qq --download-only "$name" >&2
done
for dsc in *.dsc; do dpkg-source -x --no-check "$dsc" >/dev/null 2>&1; done

export NODE_PATH=/usr/share/nodejs
# Installed straight into the prefix (the libraries' CMake files name their
# paths): it counts as made only once .complete is written, at the end.
rm -rf "${prefix:?}"
mkdir -p "$prefix"
inst="$prefix"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_INSTALL_PREFIX="$inst" -DCMAKE_PREFIX_PATH="$inst" -DCMAKE_FIND_ROOT_PATH="$inst")
build() {  # build DIR cmake-options...
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/wasm-build" "${common[@]}" "$@" >"$work/$(basename "$dir").log" 2>&1 ||
    { echo "web-libs: $(basename "$dir") failed:" >&2; tail -30 "$work/$(basename "$dir").log" >&2; exit 1; }
  cmake --build "$dir/wasm-build" >>"$work/$(basename "$dir").log" 2>&1 ||
    { echo "web-libs: $(basename "$dir") failed:" >&2; tail -30 "$work/$(basename "$dir").log" >&2; exit 1; }
  cmake --install "$dir/wasm-build" >>"$work/$(basename "$dir").log" 2>&1
}
d() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

waitall() { local pid ok=0; for pid in "$@"; do wait "$pid" || ok=1; done; return $ok; }
build "$(d libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
p1=$!
build "$(d freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
waitall $p1 $!
# Text is shaped by harfbuzz as on the desktop (the script font's joins and
# alternates), so the page's words are the desktop's.
build "$(d harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
build "$(d libsdl2-ttf)" -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF &
p1=$!
build "$(d libsdl2-mixer)" -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_SAMPLES=OFF &
p2=$!
build "$(d libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF &
waitall $p1 $p2 $!

# SDL2_image's installed config still asks for libjpeg and libpng when the
# stb backend decodes them: those conditions must not apply then.
for f in "$inst"/lib/cmake/SDL2_image/*.cmake; do
  sed -i -E 's/if\((SDL2IMAGE_(JPG|PNG)) AND NOT SDL2IMAGE_VENDORED /if(\1 AND NOT SDL2IMAGE_VENDORED AND NOT SDL2IMAGE_BACKEND_STB /' "$f"
done
echo "$versions recipe=$recipe" >"$prefix/.complete"
# Builds of other versions (and any cut short) are not used again.
find "$cache" -maxdepth 1 -name 'libs-*' ! -name "libs-$key" -exec rm -rf {} +
echo "$prefix"
