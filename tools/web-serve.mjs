// A static file server for the web build, bound to 127.0.0.1 only.
//   node tools/web-serve.mjs --dir build-web/site [--port 8080]
// Sends the types a page needs (application/wasm for the module, so the
// browser compiles it while it downloads) and asks browsers to revalidate
// every file, so a rebuilt game is what a reload gets; the validators (ETag,
// Last-Modified) make that revalidation a 304 when nothing changed.
//
// Compression: a file F with a precompressed twin F.br or F.gz (./web.sh makes
// them) is sent as the twin the browser accepts, brotli first, with
// Content-Encoding and Vary: Accept-Encoding; the type stays F's.
//
// For measurements only:
//   --throttle KBITS:RTT  one shared link of KBITS kbit/s (every response's
//                         bytes queue on it) and RTT ms round trips (one before
//                         each response, one more on a new connection)
//   --log                 one JSON line per response on stdout: path, status,
//                         encoding, bytes of the body sent
//   --no-validators       no ETag or Last-Modified (as a host that sends none)
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(opt("--dir", "."));
const port = Number(opt("--port", "8080"));
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`web-serve: --port takes a port number, not ${opt("--port", "")}`);
  process.exit(2);
}
const log = args.includes("--log");
const validators = !args.includes("--no-validators");
const link = throttle(opt("--throttle", null));

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".svg": "image/svg+xml", ".png": "image/png", ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};
// Twins in the order they are preferred.
const twins = [{ suffix: ".br", encoding: "br" }, { suffix: ".gz", encoding: "gzip" }];

const server = createServer((req, res) => {
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (path.endsWith("/")) path += "index.html";
  const file = normalize(join(root, path));
  let info;
  if ((file !== root && !file.startsWith(root + sep)) || !(info = statOf(file)) || !info.isFile()) {
    res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    return;
  }
  const headers = {
    "Content-Type": types[extname(file)] || "application/octet-stream",
    "Cache-Control": "no-cache",
  };
  let sent = { file, info, encoding: null };
  const found = twins.filter((t) => {
    const twin = statOf(file + t.suffix);
    return twin && twin.isFile() && twin.mtimeMs >= info.mtimeMs;
  });
  if (found.length) {
    headers.Vary = "Accept-Encoding";
    const accepted = acceptedEncodings(req.headers["accept-encoding"]);
    const use = found.find((t) => accepted.has(t.encoding));
    if (use) {
      sent = { file: file + use.suffix, info: statOf(file + use.suffix), encoding: use.encoding };
      headers["Content-Encoding"] = use.encoding;
    }
  }
  let fresh = false;
  if (validators) {
    // One tag per file version and encoding.
    headers.ETag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}` +
                   `${sent.encoding ? "-" + sent.encoding : ""}"`;
    headers["Last-Modified"] = info.mtime.toUTCString();
    fresh = req.headers["if-none-match"]
      ? req.headers["if-none-match"].split(",").some((t) => t.trim().replace(/^W\//, "") === headers.ETag)
      : Boolean(req.headers["if-modified-since"]) &&
        Date.parse(req.headers["if-modified-since"]) >= Math.floor(info.mtimeMs / 1000) * 1000;
  }
  const status = fresh ? 304 : 200;
  if (!fresh) headers["Content-Length"] = sent.info.size;
  const body = req.method === "GET" && !fresh ? sent.file : null;
  respond(req, res, status, headers, body, () => {
    if (log) console.log(JSON.stringify({ path, status, encoding: sent.encoding,
                                          bytes: body ? sent.info.size : 0 }));
  });
});

function statOf(file) {
  try { return statSync(file); } catch { return null; }
}

// The encodings an Accept-Encoding header allows (q=0 refuses one).
function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) out.add(name);
  }
  return out;
}

// Sends the head and the file (or nothing); `done` once all of it is out.
function respond(req, res, status, headers, file, done) {
  res.on("finish", done);
  if (!link) {
    res.writeHead(status, headers);
    if (file) createReadStream(file).pipe(res);
    else res.end();
    return;
  }
  // A new connection costs its handshake's round trip, each request one more.
  const socket = req.socket;
  const wait = link.rttMs * (socket.skServed ? 1 : 2);
  socket.skServed = true;
  setTimeout(() => {
    res.writeHead(status, headers);
    if (!file) {
      res.end();
      return;
    }
    pace(createReadStream(file, { highWaterMark: 16384 }), res).catch(() => res.destroy());
  }, wait);
}

// Writes the file's chunks as the link lets them go.
async function pace(stream, res) {
  res.on("close", () => stream.destroy());
  for await (const chunk of stream) {
    await new Promise((go) => link.send(chunk.length, go));
    if (!res.write(chunk)) await new Promise((go) => res.once("drain", go));
  }
  res.end();
}

// One link shared by every response: chunks leave in turn at its rate.
function throttle(spec) {
  if (spec === null) return null;
  const m = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?)$/.exec(spec);
  if (!m || !(Number(m[1]) > 0)) {
    console.error(`web-serve: --throttle takes KBITS:RTT (e.g. 1600:150), not ${spec}`);
    process.exit(2);
  }
  const bytesPerMs = Number(m[1]) * 1000 / 8 / 1000;
  let freeAt = 0;  // when the link has sent what is queued, ms
  return {
    rttMs: Number(m[2]),
    send(bytes, then) {
      const now = performance.now();
      freeAt = Math.max(freeAt, now) + bytes / bytesPerMs;
      setTimeout(then, freeAt - now);
    },
  };
}

server.listen(port, "127.0.0.1", () => {
  console.log(`web-serve: http://127.0.0.1:${server.address().port}/ (${root})`);
});
