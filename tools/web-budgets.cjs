// Measures the web build against its budgets: download size (gzipped), time
// to the preloader's first frame and to the title, frame cost over a minute
// of a stage in play, the longest task while scenes 2-4 are entered, and the
// module's memory after every scene was shown (heap, textures, and the
// resident memory of the browser's renderer and GPU processes).
//   ./web.sh --port 8123 &   then
//   NODE_PATH=<playwright-core's node_modules> node tools/web-budgets.cjs URL [seconds] [pixel ratio]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");

const url = process.argv[2] || "http://127.0.0.1:8080/";
const seconds = Number(process.argv[3] || 60);
const ratio = Number(process.argv[4] || 3);  // the device pixel ratio of the phone-sized page
const site = path.join(__dirname, "../build-web/site");

// The resident memory (MB) of the browser's renderer and GPU processes: the
// descendants of the browser process whose command line holds `mark` (Linux:
// read from /proc; the page's renderer is the largest).
function processMemory(mark) {
  const out = { renderer: 0, "gpu-process": 0 };
  const all = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d));
  const line = (p) => { try { return fs.readFileSync(`/proc/${p}/cmdline`, "utf8"); } catch { return ""; } };
  const pid = Number(all.find((p) => line(p).includes(mark) && !line(p).includes("--type=")));
  const parent = (p) => {
    try { return Number(fs.readFileSync(`/proc/${p}/stat`, "utf8").replace(/^.*\) /, "").split(" ")[1]); } catch { return 0; }
  };
  const under = (p) => { for (let q = p; q > 1; q = parent(q)) if (q === pid) return true; return false; };
  for (const p of all) {
    try {
      const type = /--type=([a-z-]+)/.exec(line(p));
      if (!type || !(type[1] in out) || !under(Number(p))) continue;
      const kb = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, "utf8"))[1]);
      out[type[1]] = Math.max(out[type[1]], kb / 1024);
    } catch { /* (a process that has gone) */ }
  }
  return out;
}

(async () => {
  let total = 0;
  for (const f of ["stolen-kisses.js", "stolen-kisses.wasm", "stolen-kisses.data"]) {
    const raw = fs.readFileSync(path.join(site, f));
    const gz = zlib.gzipSync(raw, { level: 9 }).length;
    total += gz;
    console.log(`${f}: ${(raw.length / 1e6).toFixed(2)} MB, gzipped ${(gz / 1e6).toFixed(2)} MB`);
  }
  console.log(`download, gzipped: ${(total / 1e6).toFixed(2)} MB`);

  // (A flag of no meaning to the browser, to find its processes by.)
  const mark = `--sk-budgets=${process.pid}`;
  const browser = await chromium.launch({ executablePath: process.env.SK_CHROMIUM || "/usr/bin/chromium",
                                          args: ["--no-sandbox", "--enable-unsafe-swiftshader", mark] });
  const page = await browser.newPage({ viewport: { width: 844, height: 390 }, deviceScaleFactor: ratio,
                                       hasTouch: true, isMobile: true });
  const run = (s) => page.evaluate((l) => window.sk.console(l), s);
  await page.goto(url);
  await page.waitForFunction(() => window.skReady === true, null, { timeout: 30000 });
  const first = await page.evaluate(() => window.skReadyAt);
  let title = null;
  while (title === null) {
    if (JSON.parse(await run("get main:label"))["main:label"] === "start") title = await page.evaluate(() => performance.now());
    else await page.waitForTimeout(20);
  }
  console.log(`first frame of the preloader: ${first.toFixed(0)} ms; title: ${title.toFixed(0)} ms after navigation`);

  const rate = await page.evaluate(() => new Promise((r) => {
    let n = 0; const t0 = performance.now();
    const step = () => { if (++n === 120) r(1000 * n / (performance.now() - t0)); else requestAnimationFrame(step); };
    requestAnimationFrame(step);
  }));
  console.log(`animation frames: ${rate.toFixed(1)} per second`);

  await run("click play_btn\nclick easy\nclick leve1");
  await page.waitForTimeout(6000);
  await page.evaluate(() => window.sk.stats(true));
  await page.waitForTimeout(seconds * 1000);
  const play = await page.evaluate(() => window.sk.stats(false));
  console.log(`a stage in play, ${seconds} s: ${play.frames} frames, median ${play.medianMs.toFixed(2)} ms, ` +
              `99th percentile ${play.p99Ms.toFixed(2)} ms per frame (events, logic and drawing)`);

  // Every other scene, through the home button and the title.
  await run("set main.selectCnt 4\nset main.selectCnt1 8");
  await page.evaluate(() => {
    window.skTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.skTasks.push(e.duration);
    }).observe({ entryTypes: ["longtask"] });
    window.sk.stats(true);
  });
  for (let level = 2; level <= 4; ++level) {
    await run("click home_mc\nwait 1200\nclick home_p.yes_btn\nwait 800");
    await run(`click play_btn\nclick easy\nclick leve${level}\nwait 5700`);
    await page.waitForTimeout(1000);
  }
  const mem = await page.evaluate(() => window.sk.stats(false));
  const tasks = await page.evaluate(() => window.skTasks);
  console.log(`entering scenes 2-4: ${tasks.length} long tasks (50 ms or more), the longest ` +
              `${tasks.length ? Math.max(...tasks).toFixed(0) : "-"} ms`);
  console.log(`going home and into scenes 2-4: ${mem.frames} frames, median ${mem.medianMs.toFixed(2)} ms, ` +
              `99th percentile ${mem.p99Ms.toFixed(2)} ms, longest ${mem.maxMs.toFixed(1)} ms`);
  console.log(`after every scene: heap ${(mem.heapBytes / 1048576).toFixed(1)} MB ` +
              `(in use ${(mem.usedBytes / 1048576).toFixed(1)} MB); textures, held by WebGL outside the heap: ` +
              `${(mem.textureBytes / 1048576).toFixed(1)} MB`);
  const rss = processMemory(mark);
  console.log(`after every scene: resident memory of the renderer ${rss.renderer.toFixed(0)} MB, ` +
              `of the GPU process ${rss["gpu-process"].toFixed(0)} MB`);
  console.log(JSON.stringify(await run("get main:label main.lev")));
  await browser.close();
})();
