// Measures the page's start: the first frame and the title on a cold start
// (a new browser profile) and a warm one (the next visit), unthrottled and on
// a slow link (tools/web-serve.mjs --throttle), the bytes the server sent for
// each visit, and the longest main-thread task up to the title.
//   NODE_PATH=<playwright-core's node_modules> node tools/web-measure.cjs SITE[:plain] ...
// Every SITE (an assembled page, build-web/site) is measured in the same run,
// one after the other, so builds can be set side by side; SITE:plain is
// served with no validators (no ETag, no Last-Modified), as a host that sends
// none (and as this server did before it sent them).
"use strict";
const path = require("node:path");
const { chromium } = require("playwright-core");
const { serve } = require("../tests/web/helpers.cjs");

const sites = process.argv.slice(2);
if (!sites.length) {
  console.error("usage: node tools/web-measure.cjs SITE [SITE ...]");
  process.exit(2);
}
const links = [{ name: "unthrottled", throttle: null }, { name: "1.6 Mbit/s, 150 ms", throttle: "1600:150" }];
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// Long tasks of the main thread, from the start of the page.
function watchTasks() {
  window.skTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.skTasks.push([e.startTime, e.duration]);
  }).observe({ type: "longtask", buffered: true });
}

// One visit: navigation to the title; then waits until the server has been
// quiet for 2 s (the offline copy is made), and counts what it sent.
async function visit(page, server) {
  const from = server.responses.length;
  await page.goto(server.url);
  const t = await page.evaluate(() => new Promise((resolve) => {
    const poll = setInterval(() => {
      if (!window.skReady) return;
      const label = JSON.parse(window.sk.console("get main:label"))["main:label"];
      if (label === "start") {
        clearInterval(poll);
        resolve({ first: window.skReadyAt, title: performance.now() });
      }
    }, 5);
  }));
  await page.waitForTimeout(500);
  const tasks = await page.evaluate(() => window.skTasks);
  const before = tasks.filter(([start]) => start <= t.title + 500);
  const longest = before.reduce((a, b) => (b[1] > a[1] ? b : a), [0, 0]);
  while (server.quietFor() < 2000) await page.waitForTimeout(250);
  const sent = server.responses.slice(from);
  return { ...t, longest, requests: sent.length, bytes: sent.reduce((n, r) => n + r.bytes, 0) };
}

const ms = (v) => `${(v / 1000).toFixed(2)} s`;
const mb = (v) => `${(v / 1e6).toFixed(2)} MB`;

(async () => {
  const browser = await chromium.launch({ executablePath: process.env.SK_CHROMIUM || "/usr/bin/chromium",
                                          args: ["--no-sandbox", "--enable-unsafe-swiftshader"] });
  for (const site of sites) {
    for (const link of links) {
      const [dir, how] = site.split(":");
      const server = await serve(path.resolve(dir), { throttle: link.throttle, plain: how === "plain" });
      const context = await browser.newContext(phone);
      await context.addInitScript(watchTasks);
      const page = await context.newPage();
      for (const start of ["cold", "warm"]) {
        const r = await visit(page, server);
        console.log(`${site} | ${link.name} | ${start}: first frame ${ms(r.first)}, title ${ms(r.title)}; ` +
                    `${r.requests} requests, ${mb(r.bytes)} sent; longest task ${r.longest[1].toFixed(0)} ms ` +
                    `at ${ms(r.longest[0])}`);
      }
      await context.close();
      server.stop();
    }
  }
  await browser.close();
})();
