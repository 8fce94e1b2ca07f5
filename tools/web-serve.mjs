// A static file server for the web build, bound to 127.0.0.1 only.
//   node tools/web-serve.mjs --dir build-web/site [--port 8080]
// Sends the types a page needs (application/wasm for the module, so the
// browser compiles it while it downloads) and asks browsers to revalidate
// every file, so a rebuilt game is what a reload gets.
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

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".svg": "image/svg+xml", ".png": "image/png", ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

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
  res.writeHead(200, {
    "Content-Type": types[extname(file)] || "application/octet-stream",
    "Content-Length": info.size,
    "Cache-Control": "no-cache",
  });
  if (req.method === "HEAD") res.end();
  else createReadStream(file).pipe(res);
});

function statOf(file) {
  try { return statSync(file); } catch { return null; }
}

server.listen(port, "127.0.0.1", () => {
  console.log(`web-serve: http://127.0.0.1:${server.address().port}/ (${root})`);
});
