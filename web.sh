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
files=(index.html manifest.webmanifest turn-phone.svg icon.svg icon-192.png icon-512.png
       icon-maskable-512.png stolen-kisses.js stolen-kisses.wasm stolen-kisses.data)
mkdir -p "$site"
# Writes standard input to $1 only when it differs (a file left as it was keeps
# its date, and so its precompressed twins and its validators).
update() {
  local tmp
  tmp=$(mktemp)
  cat >"$tmp"
  if cmp -s "$tmp" "$1"; then rm -f "$tmp"; else chmod 644 "$tmp"; mv "$tmp" "$1"; fi
}
for f in build-web/main/stolen-kisses.{js,wasm,data}; do cp -p "$f" "$site/"; done
for f in manifest.webmanifest turn-phone.svg; do cp -p "platform/web/$f" "$site/"; done
cp -p assets/icon/stolen-kisses.svg "$site/icon.svg"  # the game's own icon
# The icons as pictures: the icon itself, and a maskable one whose mask may cut
# anything outside the middle circle of 80 % of its size, so the icon sits in
# that circle on a background that fills the square.
icon() {  # name size style-of-the-page style-of-the-picture
  local png="$site/$1" page
  if [ ! -f "$png" ] || [ "$site/icon.svg" -nt "$png" ] || [ web.sh -nt "$png" ]; then
    page=$(mktemp -d)
    cp "$site/icon.svg" "$page/"
    printf '<body style="margin:0;%s"><img src="icon.svg" style="display:block;%s">' "$3" "$4" >"$page/icon.html"
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --timeout=2000 \
      --default-background-color=00000000 \
      --window-size="$2,$2" --screenshot="$png" "file://$page/icon.html" >/dev/null 2>&1
    rm -rf "$page"
  fi
}
for size in 192 512; do icon "icon-$size.png" "$size" "" "width:100vw;height:100vh"; done
icon icon-maskable-512.png 512 "background:#2b1230" \
  "position:absolute;left:18vw;top:18vw;width:64vw;height:64vw"
# The sizes of the module's two big files, for the page's loading bar (the
# bytes it counts are those the browser hands over, after any decompression).
size() { stat -c %s "$site/$1"; }
sed "s/@SIZES@/{ \"stolen-kisses.wasm\": $(size stolen-kisses.wasm), \"stolen-kisses.data\": $(size stolen-kisses.data) }/" \
  platform/web/index.html | update "$site/index.html"
# Nothing else stays in the site (files of an earlier layout, twins of them).
for f in "$site"/*; do
  name=${f##*/}
  base=${name%.br}
  base=${base%.gz}
  case " ${files[*]} sw.js " in *" $base "*) ;; *) rm -f "$f" ;; esac
done
bash tools/web-stamp.sh "$site"  # the offline worker, stamped with every file of the site
node tools/web-compress.mjs "${files[@]/#/$site/}" "$site/sw.js"
echo "web.sh: the page is in $site" >&2

[ "$serve" = 1 ] || exit 0
exec node tools/web-serve.mjs --dir "$site" --port "$port"
