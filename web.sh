#!/usr/bin/env bash
# Builds the game for a web page and serves it on 127.0.0.1.
#   ./web.sh               build, then serve on port 8080
#   ./web.sh --port N      serve on port N
#   ./web.sh --build-only  build the page into build-web/site and stop
# The WebAssembly libraries are built once per machine, outside the clone
# (tools/web-libs.sh), and kept until their versions change.
set -euo pipefail
cd "$(dirname "$0")"

port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }; port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$port'" >&2; exit 2 ;; esac

bash tools/setup.sh
bash tools/web-setup.sh
prefix=$(bash tools/web-libs.sh)
export NODE_PATH=/usr/share/nodejs  # emscripten's optimiser needs Debian's node modules

if [ ! -f build-web/build.ninja ] || ! grep -qF "$prefix" build-web/CMakeCache.txt; then
  rm -rf build-web
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSK_BUILD_TESTS=OFF -DSK_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
fi
cmake --build build-web

# The page: the module, the page's files, icons and the offline worker.
site=build-web/site
mkdir -p "$site"
for f in build-web/main/stolen-kisses.{js,wasm,data}; do cp -p "$f" "$site/"; done
for f in index.html manifest.webmanifest turn-phone.svg; do cp -p "platform/web/$f" "$site/"; done
cp -p assets/icon/stolen-kisses.svg "$site/icon.svg"  # the game's own icon
for size in 192 512; do
  png="$site/icon-$size.png"
  if [ ! -f "$png" ] || [ "$site/icon.svg" -nt "$png" ]; then
    page=$(mktemp -d)
    cp "$site/icon.svg" "$page/"
    printf '<body style="margin:0"><img src="icon.svg" style="display:block;width:100vw;height:100vh">' >"$page/icon.html"
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --timeout=2000 \
      --default-background-color=00000000 \
      --window-size=$size,$size --screenshot="$png" "file://$page/icon.html" >/dev/null 2>&1
    rm -rf "$page"
  fi
done
stamp=$(cat "$site"/stolen-kisses.{js,wasm,data} "$site"/{index.html,icon.svg,manifest.webmanifest} platform/web/sw.js |
        sha256sum | cut -c1-16)
sed "s/@BUILD@/$stamp/" platform/web/sw.js >"$site/sw.js"
echo "web.sh: the page is in $site" >&2

[ "$serve" = 1 ] || exit 0
exec node tools/web-serve.mjs --dir "$site" --port "$port"
