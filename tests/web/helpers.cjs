// What the web tests share, in every browser: a server of the built page, the
// page's console, waits on the page, a level played to its end and a pixel
// comparison of two pictures. A `page` here is anything with
// evaluate(fn, arg) that runs fn(arg) in the page and resolves to its result
// (a playwright or puppeteer page, or the WebDriver page of engines.cjs).
//   SK_SITE  the built page (build-web/site)
"use strict";
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const site = path.resolve(process.env.SK_SITE || "build-web/site");
// From the title into level 1's first stage, its couple seated. Its C++ twin
// (any level, every level unlocked) is game::intoLevel in main/scripts.h.
const toPlay = "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 5700";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A server of `dir` (the page by default) on a free port of 127.0.0.1;
// `responses` lists what it sent ({path, status, encoding, bytes}),
// quietFor() how long ago it last sent something (ms); stop() ends it.
// Options: `throttle` ("KBIT:RTT_MS", a slow link), `plain` (no validators).
async function serve(dir = site, { throttle = null, plain = false } = {}) {
  const argv = [path.join(__dirname, "../../tools/web-serve.mjs"), "--dir", dir, "--port", "0", "--log"];
  if (plain) argv.push("--no-validators");
  if (throttle) argv.push("--throttle", throttle);
  const child = spawn(process.execPath, argv, { stdio: ["ignore", "pipe", "inherit"] });
  const responses = [];
  let last = Date.now();
  const url = await new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (d) => {
      text += d;
      let nl;
      while ((nl = text.indexOf("\n")) >= 0) {
        const line = text.slice(0, nl);
        text = text.slice(nl + 1);
        const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(line);
        if (m) resolve(m[0]);
        else if (line.startsWith("{")) { responses.push(JSON.parse(line)); last = Date.now(); }
      }
    });
    child.on("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
  const exited = new Promise((r) => child.once("exit", r));
  return { url, responses, quietFor: () => Date.now() - last,
           stop: () => { child.kill(); return exited; } };
}

// Runs console lines in the page; returns the JSON objects it printed.
async function run(page, lines) {
  const out = await page.evaluate((l) => window.sk.console(l), lines);
  return out.split("\n").filter(Boolean).map((l) => JSON.parse(l));
}
async function get(page, names) {
  const [r] = await run(page, "get " + names);
  assert.equal(r.error, undefined, JSON.stringify(r));
  return r;
}

// Waits for two animation frames of the page (input reaches the game in its next frame).
async function nextFrames(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Polls until fn() is true in the page; `what` names it in the failure.
async function waitFor(page, fn, what, ms = 30000) {
  const end = Date.now() + ms;
  while (!(await page.evaluate(fn))) {
    if (Date.now() > end) assert.fail(`the page did not get to: ${what}`);
    await sleep(100);
  }
}
const loaded = (page) => waitFor(page, () => window.skLoaded === true, "everything loaded");

// Polls until the shell shows `label`.
async function until(page, label, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const r = await get(page, "main:label");
    if (r["main:label"] === label) return;
    if (Date.now() > end) assert.fail(`the page did not reach "${label}" (at "${r["main:label"]}")`);
    await sleep(100);
  }
}

// Plays level 1 to its end through the console: each stage's meter is set
// just short of full and one short kiss fills it.
async function completeLevel1(page) {
  const stage = "set level.caughtVar false\nset level.caughtVar1 false\nset level.caughtVar2 false\n" +
                "set level.loaderFrame 89\npress char_mc\nticks 10\nrelease\nwait 1500";
  await run(page, toPlay);
  for (let i = 0; i < 3; i++) await run(page, stage + "\nclick level_pan.next_btn\nwait 3000");
  await run(page, stage + "\nwait 4000");
  assert.deepEqual(await get(page, "main:label main.selectCnt"),
                   { "main:label": "select_page", "main.selectCnt": 2 });
}

// In level 1's first stage (a page opened with ?seed=3&hold=1), holds the
// pointer on the couple for a second of the wall clock: they kiss and the
// meter fills while it is down, and neither goes on once it is up.
// down(x, y) and up(x, y) press and lift at CSS pixels of a viewport of `size`.
async function holdOnCouple(page, size, down, up) {
  await run(page, toPlay + "\nset level.caughtVar false\nset level.caughtVar1 false");
  const c = await get(page, "char_mc:x char_mc:y");
  // The middle of the couple, in CSS pixels.
  const x = c["char_mc:x"] * size.width / 1280, y = (c["char_mc:y"] - 124) * size.height / 810;
  await page.evaluate(() => window.sk.holdClock(false));
  await down(x, y);
  await sleep(1000);
  const held = await get(page, "char_mc:frame level.loaderFrame");
  assert.equal(held["char_mc:frame"], 2, JSON.stringify(held));
  assert.ok(held["level.loaderFrame"] > 1, JSON.stringify(held));
  await up(x, y);
  await nextFrames(page);  // the game has had the release
  await page.evaluate(() => window.sk.holdClock(true));
  const after = await get(page, "char_mc:frame level.loaderFrame");
  await run(page, "wait 1000");
  const later = await get(page, "char_mc:frame level.loaderFrame");
  assert.equal(later["char_mc:frame"], 1);
  assert.equal(later["level.loaderFrame"], after["level.loaderFrame"]);
}

// Decodes two PNG files in the page and compares them pixel by pixel: the
// mean difference of a channel (0-255) and the share of pixels off by more
// than 40 in a channel, or the two sizes when they differ. With `size`
// ([width, height]) both are first drawn scaled to that size.
async function comparePictures(page, a, b, size = null) {
  const url = (f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64");
  return page.evaluate(async ([ua, ub, to]) => {
    const load = async (u) => {
      const img = new Image();
      img.src = u;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = to ? to[0] : img.width;
      c.height = to ? to[1] : img.height;
      const ctx = c.getContext("2d");
      ctx.drawImage(img, 0, 0, c.width, c.height);
      return ctx.getImageData(0, 0, c.width, c.height);
    };
    const [x, y] = [await load(ua), await load(ub)];
    if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
    let sum = 0, far = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(x.data[i + k] - y.data[i + k]);
        sum += d;
        if (d > worst) worst = d;
      }
      if (worst > 40) far += 1;
    }
    const n = x.width * x.height;
    return { mean: sum / (3 * n), farShare: far / n };
  }, [url(a), url(b), size]);
}

module.exports = { site, toPlay, sleep, serve, run, get, nextFrames, waitFor, loaded, until, completeLevel1,
                   holdOnCouple, comparePictures };
