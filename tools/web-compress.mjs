// Writes the precompressed twins of the page's files: F.br (brotli, best) and
// F.gz (gzip -9) next to each file F, for servers that send them as they are
// (tools/web-serve.mjs does). A twin is made again only when F is newer, and
// kept only where it saves a tenth of F or more (pictures already compressed
// are sent as they are).
//   node tools/web-compress.mjs FILE ...
import { readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const kinds = [
  { suffix: ".br", pack: (raw) => brotliCompressSync(raw, { params: {
    [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
    [constants.BROTLI_PARAM_SIZE_HINT]: raw.length } }) },
  { suffix: ".gz", pack: (raw) => gzipSync(raw, { level: 9 }) },
];

const mtime = (f) => { try { return statSync(f).mtimeMs; } catch { return -1; } };

for (const file of process.argv.slice(2)) {
  const since = mtime(file);
  if (since < 0) {
    console.error(`web-compress: no file ${file}`);
    process.exit(1);
  }
  let raw = null;
  for (const kind of kinds) {
    const twin = file + kind.suffix;
    if (mtime(twin) >= since) continue;
    raw = raw || readFileSync(file);
    const packed = kind.pack(raw);
    if (packed.length <= raw.length * 0.9) writeFileSync(twin, packed);
    else rmSync(twin, { force: true });
  }
}
