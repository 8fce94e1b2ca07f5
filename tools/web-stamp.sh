#!/usr/bin/env bash
# Writes SITE/sw.js, the page's offline worker, for the page assembled in SITE
# (./web.sh runs it): its build stamp is made of every file of the site, by
# name and content, and of the worker's own source; its list of files to cache
# is every file of the site. (Precompressed twins, F.br and F.gz, are the same
# files and count as F.)
#   tools/web-stamp.sh SITE
set -euo pipefail
site=${1:?usage: tools/web-stamp.sh SITE}
source=$(cd "$(dirname "$0")/.." && pwd)/platform/web/sw.js
cd "$site"
files=()
while IFS= read -r f; do files+=("$f"); done < <(
  find . -maxdepth 1 -type f ! -name sw.js ! -name '*.br' ! -name '*.gz' -printf '%f\n' | LC_ALL=C sort)
[ ${#files[@]} -gt 0 ] || { echo "web-stamp: no files in $site" >&2; exit 1; }
stamp=$(for f in "${files[@]}"; do printf '%s %s\n' "$f" "$(sha256sum <"$f" | cut -c1-64)"; done |
        cat - "$source" | sha256sum | cut -c1-16)
list=$(printf '"%s", ' "${files[@]}")
tmp=$(mktemp sw.js.XXXXXX)
sed -e "s/@BUILD@/$stamp/" -e "s/@FILES@/[${list%, }]/" "$source" >"$tmp"
chmod 644 "$tmp"
# A worker left as it was keeps its date (and so its compressed twins).
if cmp -s "$tmp" sw.js; then rm -f "$tmp"; else mv "$tmp" sw.js; fi
