// The game in a real Chromium, driven by playwright-core: loading, touch and
// mouse play, progress in the browser's storage, pictures against the desktop
// render, and offline play. Run by tools/web-test.sh, which builds the page.
//   SK_SITE         the built page (build-web/site)
//   SK_DESKTOP_BIN  the desktop game, for the reference pictures
//   SK_CHROMIUM     the browser (default: chromium on PATH)
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");
const { site, toPlay, sleep, serve, run, get, nextFrames, until, completeLevel1, holdOnCouple,
        comparePictures } = require("./helpers.cjs");

const desktop = process.env.SK_DESKTOP_BIN || "build/main/stolen-kisses";
const browserPath = process.env.SK_CHROMIUM || "/usr/bin/chromium";
const launchArgs = ["--no-sandbox", "--autoplay-policy=no-user-gesture-required"];
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// Opens the page; `errors` collects console errors and uncaught exceptions,
// `notes` the game's own notes (console warnings from its diagnostics).
async function open(context, url, query = "") {
  const page = await context.newPage();
  const errors = [], notes = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
    if (m.type() === "warning" && /^store:/.test(m.text())) notes.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url + query);
  await page.waitForFunction(() => window.skLoaded === true, null, { timeout: 30000 });
  return { page, errors, notes };
}

let browser, server;
test.before(async () => {
  server = await serve();
  browser = await chromium.launch({ executablePath: browserPath, args: launchArgs });
});
test.after(async () => {
  await browser?.close();
  await server?.stop();
});

test("the page loads on a phone with no console errors, at two pixels per CSS pixel at most", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url);
  await until(page, "start");
  // A ratio of 3 draws at 2, and the browser scales the canvas up to the whole screen.
  const size = await page.evaluate(() => {
    const c = document.getElementById("canvas"), box = c.getBoundingClientRect();
    return [c.width, c.height, box.width, box.height];
  });
  assert.deepEqual(size, [844 * 2, 390 * 2, 844, 390]);
  const r = await get(page, "main._scaleFactorX main._scaleFactorY");
  assert.ok(Math.abs(r["main._scaleFactorX"] - 1688 / 1280) < 1e-9, JSON.stringify(r));
  assert.ok(Math.abs(r["main._scaleFactorY"] - 780 / 810) < 1e-9, JSON.stringify(r));
  // The banner: 320 x 50 points (640 x 100 of the canvas's pixels) at the bottom centre of the screen.
  assert.deepEqual(await get(page, "ads.banner:x ads.banner:y ads.banner:scaleX ads.banner:scaleY"),
                   { "ads.banner:x": (1688 - 640) / 2, "ads.banner:y": 780 - 100,
                     "ads.banner:scaleX": 2, "ads.banner:scaleY": 2 });
  // Nothing over the game scrolls, selects or opens a long-press menu.
  const style = await page.evaluate(() => {
    const s = getComputedStyle(document.body);
    return [s.touchAction, s.userSelect || s.webkitUserSelect, s.overflow];
  });
  assert.deepEqual(style, ["none", "none", "hidden"]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the loading bar counts the module's download and compilation, not the data alone", async () => {
  const context = await browser.newContext(phone);
  // The module's bytes are held back until the data has arrived.
  let release;
  const held = new Promise((r) => { release = r; });
  await context.route("**/stolen-kisses.wasm", async (route) => {
    await held;
    await route.continue();
  });
  const page = await context.newPage();
  await page.goto(server.url + "?hold=1");
  await page.waitForFunction(() => performance.getEntriesByType("resource").some(
    (e) => /stolen-kisses\.data$/.test(e.name) && e.responseEnd > 0), null, { timeout: 30000 });
  await page.waitForTimeout(500);
  const waiting = await page.evaluate(() => [document.querySelector("#splash .bar div").style.width,
                                             document.getElementById("splash").style.display]);
  const share = parseFloat(waiting[0]);
  // The data is about a fifth of the download.
  assert.ok(share >= 10 && share <= 30, `the bar stands at ${waiting[0]} with the module held back`);
  assert.notEqual(waiting[1], "none");
  release();
  await page.waitForFunction(() => window.skReady === true, null, { timeout: 30000 });
  await context.close();
});

test("a page opened in portrait shows the turn picture and scales only in landscape", async () => {
  const context = await browser.newContext({ ...phone, viewport: { width: 390, height: 844 } });
  const { page, errors } = await open(context, server.url);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "flex");
  await page.waitForTimeout(300);
  assert.deepEqual(await get(page, "main._scaleFactorX main._scaleFactorY"),
                   { "main._scaleFactorX": 1, "main._scaleFactorY": 1 });
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "none");
  await page.waitForTimeout(300);
  const r = await get(page, "main._scaleFactorX");
  assert.ok(Math.abs(r["main._scaleFactorX"] - 1688 / 1280) < 1e-9, JSON.stringify(r));
  // Back to portrait: the scale stays as the first resize set it.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForTimeout(300);
  assert.deepEqual(await get(page, "main._scaleFactorX"), r);
  assert.deepEqual(errors, []);
  await context.close();
});

// Holding on the couple kisses for as long as the pointer stays down.
const holds = [
  {
    name: "a finger (a second finger is ignored)",
    options: phone,
    async down(page, cdp, x, y) {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
      // A second finger comes and goes: the first one still holds.
      await cdp.send("Input.dispatchTouchEvent",
                     { type: "touchStart", touchPoints: [{ x, y, id: 1 }, { x: 30, y: 30, id: 2 }] });
      // (touchEnd lists the points that are lifted.)
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x: 30, y: 30, id: 2 }] });
    },
    async up(page, cdp, x, y) {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x, y, id: 1 }] });
    },
  },
  {
    name: "the mouse",
    options: { viewport: { width: 1280, height: 810 } },
    async down(page, cdp, x, y) {
      await page.mouse.move(x, y);
      await page.mouse.down();
    },
    async up(page) { await page.mouse.up(); },
  },
];
for (const hold of holds) {
  test(`a hold on the couple with ${hold.name} fills the meter until it lets go`, async () => {
    const context = await browser.newContext(hold.options);
    const { page, errors } = await open(context, server.url, "?seed=3&hold=1");
    const cdp = await context.newCDPSession(page);
    await holdOnCouple(page, page.viewportSize(), (x, y) => hold.down(page, cdp, x, y),
                       (x, y) => hold.up(page, cdp, x, y));
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("a tap is one press: a touch never also arrives as a mouse press", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, "wait 4400");
  // The mute button toggles on each press: a tap counted twice would leave it as it was.
  const x = 1228 * 844 / 1280, y = 50 * 390 / 810;
  const cdp = await context.newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x, y, id: 1 }] });
  await page.waitForTimeout(400);  // past any mouse events a browser makes from a tap
  await nextFrames(page);
  assert.deepEqual(await get(page, "main.mv mute_mc:frame"), { "main.mv": true, "mute_mc:frame": 2 });
  assert.deepEqual(errors, []);
  await context.close();
});

// The phone of the review with its notch, in landscape: the safe area leaves
// 47 CSS pixels at each side and 21 below (given to the page by ?insets=).
const notch = "insets=0,47,21,47";
const safeArea = { x: 47, y: 0, w: 750, h: 369 };

// What the page shows where: the canvas's box in CSS pixels and its device pixels.
const canvasBox = (page) => page.evaluate(() => {
  const c = document.getElementById("canvas");
  const r = c.getBoundingClientRect();
  return { x: r.x, y: r.y, w: r.width, h: r.height, width: c.width, height: c.height };
});
// A box the console gives in the game's screen pixels, in CSS pixels of the page.
const cssBox = (b, canvas) => {
  const k = canvas.w / canvas.width;
  return { x: canvas.x + b.x * k, y: canvas.y + b.y * k, w: b.w * k, h: b.h * k };
};
const within = (b, area) => b.x >= area.x - 1e-6 && b.y >= area.y - 1e-6 &&
  b.x + b.w <= area.x + area.w + 1e-6 && b.y + b.h <= area.y + area.h + 1e-6;
// A finger's tap at CSS pixel (x, y); the game has had it when this returns.
async function tap(page, cdp, x, y) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x, y, id: 1 }] });
  await nextFrames(page);
}
async function click(page, x, y) {
  await page.mouse.click(x, y);
  await nextFrames(page);
}

test("on a phone with a notch the game fits the safe area, with its banner and pause button", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url, "?hold=1&" + notch);
  await run(page, toPlay);
  const canvas = await canvasBox(page);
  // (At the phone's ratio of 3 the canvas is drawn at 2 and scaled up.)
  assert.deepEqual(canvas, { ...safeArea, width: 750 * 2, height: 369 * 2 });
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(0, 0, 0)");
  const r = await get(page, "main._scaleFactorX main._scaleFactorY ads.banner:bounds pause_mc:bounds " +
                            "pause_mc:touchBounds");
  assert.ok(Math.abs(r["main._scaleFactorX"] - 1500 / 1280) < 1e-9, JSON.stringify(r));
  assert.ok(Math.abs(r["main._scaleFactorY"] - 738 / 810) < 1e-9, JSON.stringify(r));
  // The banner, 320 x 50, at the bottom centre of the safe area.
  const banner = cssBox(r["ads.banner:bounds"], canvas);
  for (const [k, want] of Object.entries({ x: 47 + (750 - 320) / 2, y: 369 - 50, w: 320, h: 50 }))
    assert.ok(Math.abs(banner[k] - want) < 1e-6, JSON.stringify(banner));
  // The pause button's picture and the square a finger reaches it over.
  const art = cssBox(r["pause_mc:bounds"], canvas), reach = cssBox(r["pause_mc:touchBounds"], canvas);
  assert.ok(within(art, safeArea) && within(reach, safeArea), JSON.stringify({ art, reach }));
  assert.ok(reach.w >= 44 - 1e-9 && reach.h >= 44 - 1e-9, JSON.stringify(reach));
  const cdp = await context.newCDPSession(page);
  await tap(page, cdp, art.x + art.w / 2, art.y + art.h + 4);  // under the picture, in the square
  assert.deepEqual(await get(page, "level.pauseVar"), { "level.pauseVar": true });
  assert.deepEqual(errors, []);
  await context.close();
});

test("a finger takes the HUD's buttons over 44 x 44 CSS pixels, a mouse only on their pictures", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, toPlay);
  const canvas = await canvasBox(page);
  const boxes = {};
  for (const b of ["home_mc", "mute_mc", "pause_mc"]) {
    const r = await get(page, `${b}:bounds ${b}:touchBounds`);
    boxes[b] = { art: cssBox(r[`${b}:bounds`], canvas), reach: cssBox(r[`${b}:touchBounds`], canvas) };
    // The pictures stay 42 x 31 CSS pixels; the squares are 44 x 44 about them.
    assert.ok(boxes[b].art.h < 32 && boxes[b].reach.w >= 44 - 1e-9 && boxes[b].reach.h >= 44 - 1e-9,
              JSON.stringify(boxes[b]));
  }
  const cdp = await context.newCDPSession(page);
  // 20 CSS pixels below the middle of the pause button's picture: 4.6 below its edge.
  const pause = boxes.pause_mc.art;
  const x = pause.x + pause.w / 2, y = pause.y + pause.h / 2 + 20;
  await click(page, x, y);
  assert.deepEqual(await get(page, "level.pauseVar"), { "level.pauseVar": false }, "the mouse");
  await click(page, x, pause.y + pause.h - 2);  // (it does reach the picture)
  assert.deepEqual(await get(page, "level.pauseVar"), { "level.pauseVar": true }, "the mouse on the picture");
  await run(page, "click pauseBg_mc.pause_btngea");
  await tap(page, cdp, x, y);
  assert.deepEqual(await get(page, "level.pauseVar"), { "level.pauseVar": true }, "a finger");
  await run(page, "click pauseBg_mc.pause_btngea");
  // Each of the three takes a finger at each side of its square, off its picture.
  const mute = boxes.mute_mc.reach, home = boxes.home_mc.reach;
  for (const side of [mute.x + 1, mute.x + mute.w - 1]) {
    const before = (await get(page, "main.mv"))["main.mv"];
    await tap(page, cdp, side, mute.y + mute.h - 2);
    assert.deepEqual(await get(page, "main.mv level.pauseVar"), { "main.mv": !before, "level.pauseVar": false });
  }
  const p = boxes.pause_mc.reach;
  await tap(page, cdp, p.x + 1, p.y + p.h - 2);
  assert.deepEqual(await get(page, "main.mv level.pauseVar"), { "main.mv": false, "level.pauseVar": true });
  await run(page, "click pauseBg_mc.pause_btngea");
  await tap(page, cdp, home.x + home.w - 1, home.y + home.h - 2);
  await run(page, "wait 1100");
  assert.deepEqual(await get(page, "home_p:y main.mv level.pauseVar"),
                   { "home_p:y": 185, "main.mv": false, "level.pauseVar": false });
  assert.deepEqual(errors, []);
  await context.close();
});

test("on a small phone, where the squares of two buttons overlap, each takes the half nearer it", async () => {
  const context = await browser.newContext({ ...phone, viewport: { width: 568, height: 320 }, deviceScaleFactor: 2 });
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, toPlay);
  const canvas = await canvasBox(page);
  const r = await get(page, "mute_mc:bounds mute_mc:touchBounds pause_mc:bounds pause_mc:touchBounds");
  const [mute, pause] = [cssBox(r["mute_mc:bounds"], canvas), cssBox(r["pause_mc:bounds"], canvas)];
  const [muteReach, pauseReach] = [cssBox(r["mute_mc:touchBounds"], canvas), cssBox(r["pause_mc:touchBounds"], canvas)];
  // Between the two pictures (4.4 CSS pixels apart), halfway between their middles.
  const half = (mute.x + mute.w / 2 + pause.x + pause.w / 2) / 2;
  const toMute = Math.floor(half) - 1, toPause = Math.ceil(half) + 1, y = mute.y + mute.h / 2;
  assert.ok(toMute > mute.x + mute.w && toPause < pause.x, JSON.stringify({ mute, pause, half }));
  assert.ok(muteReach.x + muteReach.w > toPause && pauseReach.x < toMute, "the squares overlap there");
  const cdp = await context.newCDPSession(page);
  await click(page, toMute, y);
  await click(page, toPause, y);
  assert.deepEqual(await get(page, "main.mv level.pauseVar"), { "main.mv": false, "level.pauseVar": false }, "the mouse");
  await tap(page, cdp, toMute, y);
  assert.deepEqual(await get(page, "main.mv level.pauseVar"), { "main.mv": true, "level.pauseVar": false });
  await tap(page, cdp, toPause, y);
  assert.deepEqual(await get(page, "main.mv level.pauseVar"), { "main.mv": true, "level.pauseVar": true });
  assert.deepEqual(errors, []);
  await context.close();
});

test("the advert's close button takes a finger over 44 x 44 CSS pixels", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url, "?hold=1");
  // The first stage won asks for an advert; made ready, the second shows it.
  const win = "set level.loaderFrame 89.9\npress char_mc\nticks 1\nrelease\nwait 1300";
  await run(page, `${toPlay}\n${win}\nad-ready\nclick level_pan.next_btn\nwait 300\n${win}`);
  const canvas = await canvasBox(page);
  const r = await get(page, "ads.interstitial.close_btn:bounds ads.interstitial.close_btn:touchBounds");
  const art = cssBox(r["ads.interstitial.close_btn:bounds"], canvas);
  const reach = cssBox(r["ads.interstitial.close_btn:touchBounds"], canvas);
  assert.ok(art.h < 44 && reach.w >= 44 - 1e-9 && reach.h >= 44 - 1e-9, JSON.stringify({ art, reach }));
  const cdp = await context.newCDPSession(page);
  await click(page, art.x + art.w / 2, reach.y + reach.h - 2);
  assert.equal((await run(page, "items"))[0].some((i) => i.name === "ads.interstitial"), true, "a mouse off the picture");
  await tap(page, cdp, art.x + art.w / 2, reach.y + reach.h - 2);
  assert.equal((await run(page, "items"))[0].some((i) => i.name === "ads.interstitial"), false, "a finger");
  assert.deepEqual(errors, []);
  await context.close();
});

// The panels' texts, measured as the page draws them (the words a mouse
// reads, the pointer the page starts with): at least 12 CSS pixels on the
// phone, with its notch too, and the games panel's hint clear of the banner.
for (const query of ["", notch]) {
  test(`texts are at least 12 CSS pixels on a 844 x 390 phone${query ? " with a notch" : ""}`, async () => {
    const context = await browser.newContext(phone);
    const { page, errors } = await open(context, server.url, "?hold=1&" + query);
    const canvas = await canvasBox(page);
    const texts = async () => (await run(page, "texts"))[0].map((t) => ({ ...t, box: cssBox(t.box, canvas),
                                                                          css: t.size * canvas.w / canvas.width }));
    const screens = [
      ["the games panel", "wait 4400\nclick moreGames_btn\nwait 1000", "Click a game to see it in the store"],
      ["the easy levels", "click gamesPanel_mc.close_mc\nwait 1000\nclick play_btn\nclick easy", "Let go when\nsomeone turns"],
      ["the fail panel", "click leve1\nwait 5700\nset level.caughtVar true\n" +
                         "press char_mc\nticks 1\nrelease\n".repeat(3) + "set level.caughtVar false\nwait 2100",
       "Click a watcher\nwho saw you!"],
    ];
    for (const [what, lines, words] of screens) {
      await run(page, lines);
      const shown = await texts();
      assert.ok(shown.some((t) => t.text === words), `${what}: ${JSON.stringify(shown.map((t) => t.text))}`);
      for (const t of shown) assert.ok(t.css >= 12, `${what}: "${t.text}" is ${t.css.toFixed(2)} CSS pixels`);
      if (what === "the games panel") {
        const banner = cssBox((await get(page, "ads.banner:bounds"))["ads.banner:bounds"], canvas);
        const hint = shown.find((t) => t.text === words).box;
        assert.ok(hint.y + hint.h <= banner.y, JSON.stringify({ hint, banner }));
      }
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("a hidden tab is the app going to the background, and back", async () => {
  const context = await browser.newContext();
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, toPlay + "\nset main.levelScore 77\nlog");
  const visibility = (state) => page.evaluate((s) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => s });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
  await visibility("hidden");
  const hidden = await run(page, "log");
  assert.ok(hidden[0].some((r) => r.type === "sound-stop-all"), JSON.stringify(hidden));
  // Saved at once: the score reached the browser's storage.
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("stolen-kisses/levels")));
  assert.equal(stored.levelScore, 77);
  await visibility("visible");
  const shown = await run(page, "log");
  assert.ok(shown[0].some((r) => r.type === "music-start"), JSON.stringify(shown));
  assert.deepEqual(errors, []);
  await context.close();
});

// The game's clock, read through the console: its time and the countdown.
const clock = (page) => get(page, "clock:ms level.timerCnt");
// The tab hidden or shown, as the browser says it (frames still come here,
// which a really hidden tab does not get: the clock must stand all the same).
const setVisibility = (page, state) => page.evaluate((s) => {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => s });
  document.dispatchEvent(new Event("visibilitychange"));
}, state);

// While the game cannot be seen (the turn picture over it, a hidden tab) its
// clock stands: the countdown does not run behind the picture, and the time
// is not made up once the game shows again. The lifecycle goes on as before.
test("the game's clock stands while the page shows the turn picture or is hidden", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url, "?seed=3&hold=1");
  await run(page, toPlay);
  await page.evaluate(() => window.sk.holdClock(false));  // the wall clock drives the game
  const start = await clock(page);
  await sleep(1500);
  const ran = await clock(page);
  assert.ok(ran["clock:ms"] - start["clock:ms"] > 1000, JSON.stringify([start, ran]));
  assert.ok(ran["level.timerCnt"] < start["level.timerCnt"], JSON.stringify([start, ran]));
  const stands = async (what, cover, uncover) => {
    await cover();
    await nextFrames(page);
    const before = await clock(page);
    await sleep(2500);
    assert.deepEqual(await clock(page), before, what);
    await uncover();
    const shown = Date.now();
    await sleep(1000);
    const after = await clock(page);
    const away = after["clock:ms"] - before["clock:ms"];
    assert.ok(away > 300 && away <= Date.now() - shown + 50, `${what}: ${away} ms of game time after it`);
  };
  await stands("portrait", () => page.setViewportSize({ width: 390, height: 844 }),
               () => page.setViewportSize({ width: 844, height: 390 }));
  await run(page, "log");
  await stands("hidden", () => setVisibility(page, "hidden"), () => setVisibility(page, "visible"));
  const log = (await run(page, "log"))[0].map((r) => r.type);
  assert.deepEqual(log.filter((t) => t === "sound-stop-all" || t === "music-start"), ["sound-stop-all", "music-start"]);
  assert.deepEqual(errors, []);
  await context.close();
});

// The tune plays from one looping buffer in the browser's audio thread: no
// sample is made on the page's thread. Every start is a new copy from the
// beginning, the one stop stops all, and a relaunch finds the tune made.
test("the tune loops from one Web Audio buffer, started and stopped as the game says", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    const heard = window.skHeard = { buffers: 0, processors: 0, sources: [] };
    const proto = AudioContext.prototype;
    const createBuffer = proto.createBuffer, createBufferSource = proto.createBufferSource;
    proto.createBuffer = function (...a) { heard.buffers += 1; return createBuffer.apply(this, a); };
    proto.createScriptProcessor = function () { heard.processors += 1; throw new Error("no script processor"); };
    proto.createBufferSource = function () {
      const node = createBufferSource.call(this), seen = { loop: null, offset: null, stopped: false };
      heard.sources.push(seen);
      const start = node.start, stop = node.stop;
      node.start = function (when, offset) {
        // The loudest sample of each channel: the tune, not silence nor noise.
        const peak = (c) => node.buffer.getChannelData(c).reduce((m, v) => Math.max(m, Math.abs(v)), 0);
        Object.assign(seen, { loop: node.loop, offset: offset || 0, seconds: node.buffer.duration,
                              channels: node.buffer.numberOfChannels, peaks: [peak(0), peak(1)] });
        return start.apply(node, arguments);
      };
      node.stop = function () { seen.stopped = true; return stop.apply(node, arguments); };
      return node;
    };
  });
  const { page, errors } = await open(context, server.url, "?hold=1");
  const heard = () => page.evaluate(() => ({
    buffers: skHeard.buffers, processors: skHeard.processors,
    playing: skHeard.sources.filter((s) => s.offset !== null && !s.stopped),
    started: skHeard.sources.filter((s) => s.offset !== null).length,
    running: Module.skAudio.context.state === "running" }));
  const copies = async () => (await get(page, "sound:copies"))["sound:copies"];
  await run(page, "wait 4400");  // the title starts the music
  let h = await heard();
  assert.equal(await copies(), 1);
  assert.equal(h.playing.length, 1, JSON.stringify(h));
  const { seconds, peaks } = h.playing[0];
  assert.deepEqual(h.playing[0], { loop: true, offset: 0, seconds, channels: 2, peaks, stopped: false });
  assert.ok(Math.abs(seconds - 36.57) < 0.05, JSON.stringify(h.playing[0]));
  assert.ok(peaks.every((p) => p > 0.1 && p <= 1), JSON.stringify(peaks));
  await run(page, "click mute_mc");  // mute: all stops
  h = await heard();
  assert.equal(await copies(), 0);
  assert.deepEqual([h.playing.length, h.started], [0, 1]);
  await run(page, "click mute_mc");  // unmute: a new copy from the beginning
  h = await heard();
  assert.equal(await copies(), 1);
  assert.deepEqual([h.playing.length, h.started, h.playing[0].offset, h.playing[0].loop], [1, 2, 0, true]);
  await run(page, "relaunch\nwait 4400");  // the tune was made once, for the page's life
  h = await heard();
  assert.deepEqual([h.buffers, h.processors, h.playing.length, h.started], [1, 0, 1, 3]);
  assert.ok(h.running, "the audio runs");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the developer page opens in a new tab that cannot reach the game, from a hand cursor", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 810 } });
  // Nothing leaves this machine: every other address gets a stand-in page.
  await context.route((url) => !url.href.startsWith(server.url),
                      (route) => route.fulfill({ contentType: "text/html", body: "<title>elsewhere</title>" }));
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, "wait 4400");
  // A mouse over a button shows the hand.
  await page.mouse.move(470, 617);  // the title's developer-page button
  await nextFrames(page);
  assert.equal(await page.evaluate(() => document.getElementById("canvas").style.cursor), "pointer");
  const opened = context.waitForEvent("page");
  await page.mouse.click(470, 617);
  const tab = await opened;
  await tab.waitForLoadState();
  assert.equal(tab.url(), "https://apps.example.com/developer/stolen-kisses-studio");
  assert.equal(await tab.evaluate(() => window.opener), null);
  assert.equal((await get(page, "main:label"))["main:label"], "start");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a lost WebGL context restarts the page, with the progress it had", async () => {
  const context = await browser.newContext();
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, toPlay + "\nset main.levelScore 55");
  await page.evaluate(() => {
    const c = document.getElementById("canvas");
    window.lose = (c.getContext("webgl2") || c.getContext("webgl")).getExtension("WEBGL_lose_context");
    window.lose.loseContext();
  });
  await page.waitForTimeout(200);
  await Promise.all([page.waitForNavigation(), page.evaluate(() => window.lose.restoreContext())]);
  await page.waitForFunction(() => window.skLoaded === true, null, { timeout: 30000 });
  assert.deepEqual(await get(page, "main.levelScore"), { "main.levelScore": 55 });
  assert.deepEqual(errors, []);
  await context.close();
});

test("the page's console runs a script exactly as the headless console does", async () => {
  // Play, a kiss, watchers at work, errors (lines over 64 KiB among them: 3 million
  // characters, and 40000 two-byte ones), a relaunch, the request log.
  const script = [toPlay, "get main:label main.selectCnt clock:ticks", "log", "press char_mc", "ticks 30",
                  "release", "get level.loaderFrame char_mc:frame main.levelScore sound:copies", "wait 20000",
                  "get level.lifeCnt level.timerCnt level.caughtVar level.caughtVar1", "frobnicate",
                  "get clock:ms " + "x".repeat(3000000), "get " + "\u00e9".repeat(40000), "get clock:ms",
                  "relaunch", "wait 4400", "get main:label main.levelScore", "log"].join("\n") + "\n";
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-console-"));
  let want;
  try {
    want = spawnSync(desktop, ["--seed", "9", "--data-dir", dir, "--script", "-"],
                                                    { input: script, encoding: "utf8" }).stdout;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.match(want, /unknown command: frobnicate/);
  assert.equal(want.match(/line too long/g).length, 2);
  const context = await browser.newContext();
  const { page, errors } = await open(context, server.url, "?seed=9&hold=1");
  const got = await page.evaluate((s) => window.sk.console(s), script);
  assert.equal(got, want);
  assert.deepEqual(errors, []);
  await context.close();
});

// A session played in the page on the wall clock (its loading as measured,
// taps and a held finger, a hidden tab, a console line, a new start) is
// recorded there; the record replays headless on the desktop, agreeing at
// every checkpoint, to the digest the page has at that moment.
test("a session recorded in the page replays headless to the page's digest", async () => {
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url, "?record=1&seed=4");
  await until(page, "start");
  const cdp = await context.newCDPSession(page);
  // A finger at design units (the page's CSS pixels are 844 x 390).
  const touch = async (dx, dy, holdMs) => {
    const p = { x: dx * 844 / 1280, y: dy * 390 / 810, id: 1 };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [p] });
    if (holdMs) await page.waitForTimeout(holdMs);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [p] });
    await page.waitForTimeout(200);
  };
  await touch(640, 452);  // play
  await touch(400, 440);  // easy
  await touch(226, 411);  // level 1
  await until(page, "gamepage");
  await page.waitForTimeout(6000);  // the entrance
  await run(page, "set level.caughtVar false\nset level.caughtVar1 false");
  const c = await get(page, "char_mc:x char_mc:y");
  await touch(c["char_mc:x"], c["char_mc:y"] - 124, 1200);
  const visibility = (state) => page.evaluate((v) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => v });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
  await visibility("hidden");
  await page.waitForTimeout(300);
  await visibility("visible");
  await run(page, "relaunch");
  await page.waitForTimeout(1500);
  await page.evaluate(() => window.sk.holdClock(true));
  const record = await page.evaluate(() => window.sk.record());
  const [now] = await run(page, "digest");
  for (const line of ["\npixel-ratio 2\n", "\nresize 1688 780\n", "\nloading ", "\ndeactivate\n",
                      "\nset level.caughtVar false\n", "\nrelaunch\n", "\nseed 4\n", "\npressat "])
    assert.ok(record.includes(line), `${JSON.stringify(line)} is not in the record:\n${record.slice(0, 1500)}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-record-"));
  try {
    fs.writeFileSync(path.join(dir, "page.rec"), record);
    const replay = spawnSync(desktop, ["--data-dir", path.join(dir, "data"), "--script", path.join(dir, "page.rec")],
                             { encoding: "utf8" });
    assert.equal(replay.stdout, JSON.stringify({ digest: now.digest }) + "\n");
    assert.equal(replay.status, 0);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("Ctrl+Q in the page saves and starts the game again instead of freezing it", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 810 } });
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, toPlay + "\nset main.levelScore 44");
  await page.mouse.click(10, 400);  // the canvas takes the keys
  await page.keyboard.press("Control+q");
  await page.waitForFunction(() => JSON.parse(window.sk.console("get clock:ms"))["clock:ms"] === 0);
  await run(page, "wait 4400");
  assert.deepEqual(await get(page, "main:label main.levelScore"), { "main:label": "start", "main.levelScore": 44 });
  // The new session too goes on when the page is about to be left.
  const before = await get(page, "main:label clock:ms");
  await page.evaluate(() => window.dispatchEvent(new Event("beforeunload")));
  await nextFrames(page);
  assert.deepEqual(await get(page, "main:label clock:ms"), before);
  assert.deepEqual(errors, []);
  await context.close();
});

// The browser asking whether the page may be left is no quit: the leaving
// may be cancelled, or the page kept to come back to. The progress is written
// at once, in the event itself, and the game goes on where it was: the same
// session, its clock running, its tune playing, its store still written to.
test("a page about to be left saves, and plays on where it was if it stays", async () => {
  const context = await browser.newContext();
  const { page, errors } = await open(context, server.url, "?hold=1");
  await run(page, toPlay + "\nset main.levelScore 66\nlog");
  const before = await get(page, "main:label clock:ms level.timerCnt");
  const stored = await page.evaluate(() => {
    window.dispatchEvent(new Event("beforeunload"));
    return JSON.parse(localStorage.getItem("stolen-kisses/levels"));
  });
  assert.equal(stored?.levelScore, 66);
  await page.evaluate(() => window.sk.holdClock(false));  // the wall clock drives the game
  await sleep(1000);
  const after = await get(page, "main:label clock:ms level.timerCnt");
  assert.equal(after["main:label"], before["main:label"]);
  assert.ok(after["clock:ms"] - before["clock:ms"] > 500, JSON.stringify([before, after]));
  assert.ok(after["level.timerCnt"] < before["level.timerCnt"], JSON.stringify([before, after]));
  const log = (await run(page, "log"))[0].map((r) => r.type);
  assert.deepEqual(log.filter((t) => t === "sound-stop-all" || t === "music-start"), [], log.join(" "));
  await run(page, "set main.levelScore 67");
  await hideTab(page);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem("stolen-kisses/levels"))).levelScore, 67);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a completed level is kept across a reload and a restart of the browser", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-profile-"));
  try {
    let context = await chromium.launchPersistentContext(dir, { executablePath: browserPath, args: launchArgs });
    let { page, errors } = await open(context, server.url, "?hold=1");
    await completeLevel1(page);
    await page.reload();
    await page.waitForFunction(() => window.skLoaded === true);
    assert.deepEqual(await get(page, "main.selectCnt main.levelScore"),
                     { "main.selectCnt": 2, "main.levelScore": 12 });
    assert.deepEqual(errors, []);
    await context.close();
    context = await chromium.launchPersistentContext(dir, { executablePath: browserPath, args: launchArgs });
    ({ page } = await open(context, server.url, "?hold=1"));
    assert.deepEqual(await get(page, "main.selectCnt main.levelScore"),
                     { "main.selectCnt": 2, "main.levelScore": 12 });
    await context.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

const badRecords = [
  { name: "not JSON", text: "{\"selectCnt\": 3,", note: /could not be read.*moved it to stolen-kisses\/levels\.damaged-/,
    selectCnt: 1, asideKept: true },
  { name: "not a record", text: "[4, 8]", note: /could not be read/, selectCnt: 1, asideKept: true },
  { name: "unusable values", text: "{\"selectCnt\": \"4\", \"selectCnt1\": 6.7, \"levelScore\": -3}",
    note: null, selectCnt: 1, selectCnt1: 6, asideKept: false },
];
for (const bad of badRecords) {
  test(`a stored record that is ${bad.name} gives the defaults, not a blank page`, async () => {
    const context = await browser.newContext();
    await context.addInitScript((text) => {
      if (!sessionStorage.getItem("planted")) {
        localStorage.setItem("stolen-kisses/levels", text);
        sessionStorage.setItem("planted", "1");
      }
    }, bad.text);
    const { page, errors, notes } = await open(context, server.url, "?hold=1");
    await run(page, "wait 4400");
    const r = await get(page, "main:label main.selectCnt main.selectCnt1 main.levelScore");
    assert.equal(r["main:label"], "start");
    assert.equal(r["main.selectCnt"], bad.selectCnt);
    if (bad.selectCnt1) assert.equal(r["main.selectCnt1"], bad.selectCnt1);
    assert.equal(r["main.levelScore"], 0);
    if (bad.note) {
      assert.equal(notes.length, 1, notes.join("\n"));
      assert.match(notes[0], bad.note);
    } else {
      assert.deepEqual(notes, []);
    }
    const keys = await page.evaluate(() => Object.keys(localStorage));
    assert.equal(keys.some((k) => k.startsWith("stolen-kisses/levels.damaged-")), bad.asideKept);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// Plants a stored record before the page first starts; `entries` are [key,
// value] pairs, a key {repeat, times} being that text repeated.
async function plantRecord(context, entries) {
  await context.addInitScript((list) => {
    if (sessionStorage.getItem("planted")) return;
    const record = {};
    for (const [key, value] of list) record[typeof key === "string" ? key : key.repeat.repeat(key.times)] = value;
    localStorage.setItem("stolen-kisses/levels", JSON.stringify(record));
    sessionStorage.setItem("planted", "1");
  }, entries);
}

// The tab hidden: the game saves at once.
async function hideTab(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
}

// Keys of a stored record that the game cannot use (a NUL in one, one of 4 MB,
// a thousand of something else's) are left out with one note, and the keys
// around them are read: the next save writes the game's record, small.
const others = Array.from({ length: 1000 }, (_, i) => ["other" + i, i]);
const keyCases = [
  { name: "a NUL in a key", entries: [["levelScore", 5], ["bad\u0000key", 1], ["selectCnt", 3], ["tcount", 9]],
    want: { "main.levelScore": 5, "main.selectCnt": 3, "main.tcount": 9 }, left: 1 },
  { name: "a key of 4 MB", entries: [["selectCnt", 2], [{ repeat: "k", times: 4e6 }, 1], ["levelScore", 5]],
    want: { "main.levelScore": 5, "main.selectCnt": 2, "main.tcount": 0 }, left: 1 },
  { name: "a thousand keys of something else", entries: [["selectCnt", 3], ["levelScore", 5], ...others],
    want: { "main.levelScore": 5, "main.selectCnt": 3, "main.tcount": 0 }, left: 1000 - 62 },
];
for (const c of keyCases) {
  test(`a stored record with ${c.name} keeps the game's keys, says so once and saves a small record`, async () => {
    const context = await browser.newContext();
    await plantRecord(context, c.entries);
    const { page, errors, notes } = await open(context, server.url, "?hold=1");
    assert.deepEqual(await get(page, Object.keys(c.want).join(" ")), c.want);
    assert.equal(notes.length, 1, notes.join("\n"));
    assert.match(notes[0], new RegExp(`holds ${c.left} entr(y|ies) the game does not keep`));
    await run(page, "set main.levelScore 6");
    await hideTab(page);
    const text = await page.evaluate(() => localStorage.getItem("stolen-kisses/levels"));
    assert.ok(text.length < 4096, `the saved record has ${text.length} characters`);
    const saved = JSON.parse(text);
    assert.equal(saved.levelScore, 6);
    assert.equal(saved.selectCnt, c.want["main.selectCnt"]);
    assert.ok(Object.keys(saved).every((k) => /^[A-Za-z0-9_.-]{1,64}$/.test(k)), Object.keys(saved).join(" "));
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("a storage that refuses writes keeps progress for the session and says so once", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    Storage.prototype.setItem = function () {
      throw new DOMException("full", "QuotaExceededError");
    };
  });
  const { page, errors, notes } = await open(context, server.url, "?hold=1");
  await completeLevel1(page);
  await run(page, "click play_btn");
  assert.equal(notes.length, 1, notes.join("\n"));
  assert.match(notes[0], /could not be saved.*QuotaExceededError/);
  assert.deepEqual(errors, []);
  await context.close();
});

// One writer per origin: of two tabs of the game, the one opened first saves;
// the other reads the progress, plays without saving and says so, in the
// page's console and in a note over the game. The writer's lock is the
// browser's Web Locks, or, where a browser has none, a lock record with a
// heartbeat in the local storage.
const noLocks = () => {
  Object.defineProperty(Navigator.prototype, "locks", { configurable: true, get: () => undefined });
};
const stored = (page) => page.evaluate(() => localStorage.getItem("stolen-kisses/levels"));
const noteShown = (page) => page.evaluate(() => {
  const n = document.getElementById("note");
  return n.style.display === "block" ? n.textContent : null;
});
const hideNote = (page) => page.evaluate(() => { document.getElementById("note").style.display = "none"; });
const unsavedNote = "The game is open in another tab: this one plays without saving";
// A stage in play won, up to its panel, which saves the score.
const kiss = "set level.caughtVar false\nset level.caughtVar1 false\nset level.caughtVar2 false\n" +
             "set level.loaderFrame 89\npress char_mc\nticks 10\nrelease\nwait 1500";
const locking = [
  { name: "the browser's Web Locks", init: null },
  { name: "a lock record with a heartbeat (no Web Locks)", init: noLocks },
];
for (const lock of locking) {
  test(`two tabs with ${lock.name}: the first saves, the second reads and plays without saving`, async () => {
    const context = await browser.newContext();
    if (lock.init) await context.addInitScript(lock.init);
    const a = await open(context, server.url, "?hold=1");
    await completeLevel1(a.page);  // level 2 open, a score of 12
    const saved = await stored(a.page);
    assert.deepEqual(JSON.parse(saved), { ...JSON.parse(saved), selectCnt: 2, levelScore: 12 });
    const b = await open(context, server.url, "?hold=1");
    assert.deepEqual(await get(b.page, "main.selectCnt main.levelScore"), { "main.selectCnt": 2, "main.levelScore": 12 });
    assert.equal(b.notes.length, 1, b.notes.join("\n"));
    assert.match(b.notes[0], /already open in another tab.*plays without saving/);
    assert.equal(await noteShown(b.page), unsavedNote);
    // The second tab plays a stage: its score is not saved, and it says so again.
    await hideNote(b.page);
    await run(b.page, toPlay + "\n" + kiss);
    assert.ok((await get(b.page, "main.levelScore"))["main.levelScore"] > 12);
    assert.equal(await stored(b.page), saved);
    assert.equal(await noteShown(b.page), unsavedNote);
    // The first tab plays on and saves; the second, idle, going hidden writes nothing.
    await run(a.page, "click leve2\nwait 5700\n" + kiss);
    const after = JSON.parse(await stored(a.page));
    assert.equal(after.selectCnt, 2);
    assert.ok(after.levelScore2 > 0, JSON.stringify(after));
    await hideTab(b.page);
    await b.page.close();  // (a closing page saves too)
    assert.deepEqual(JSON.parse(await stored(a.page)), after);
    await hideTab(a.page);
    assert.deepEqual(a.notes, []);
    assert.deepEqual([a.errors, b.errors], [[], []]);
    await context.close();
  });

  test(`with ${lock.name}, the next tab takes over saving at its next start once the writer has gone`, async () => {
    const context = await browser.newContext();
    if (lock.init) await context.addInitScript(lock.init);
    const a = await open(context, server.url, "?hold=1");
    const b = await open(context, server.url, "?hold=1");
    await run(a.page, "set main.levelScore 5");
    await hideTab(a.page);
    await a.page.close();  // lets the lock go
    assert.equal(JSON.parse(await stored(b.page)).levelScore, 5);
    // Still the same start of the second tab: it does not save.
    await run(b.page, "set main.levelScore 9");
    await hideTab(b.page);
    assert.equal(JSON.parse(await stored(b.page)).levelScore, 5);
    // Its next start takes the lock: it reads what the first saved, and saves.
    await b.page.reload();
    await b.page.waitForFunction(() => window.skReady === true);
    assert.equal(await noteShown(b.page), null);
    assert.deepEqual(await get(b.page, "main.levelScore"), { "main.levelScore": 5 });
    await run(b.page, "set main.levelScore 11");
    await hideTab(b.page);
    assert.equal(JSON.parse(await stored(b.page)).levelScore, 11);
    assert.deepEqual([a.errors, b.errors], [[], []]);
    await context.close();
  });
}

// Without Web Locks: a lock record that its writer has stopped refreshing (a
// page that crashed) is free after 8 s; a fresh one makes this tab a reader;
// the writer refreshes its own.
const records = [
  { name: "left by a page that crashed a minute ago", age: 60000, writes: true },
  { name: "refreshed a moment ago by another tab", age: 500, writes: false },
];
for (const r of records) {
  test(`a lock record ${r.name} ${r.writes ? "is taken over" : "keeps this tab from saving"}`, async () => {
    const context = await browser.newContext();
    await context.addInitScript(noLocks);
    await context.addInitScript((age) => {
      if (sessionStorage.getItem("planted")) return;
      localStorage.setItem("stolen-kisses/writer", JSON.stringify({ tab: "other", at: Date.now() - age }));
      sessionStorage.setItem("planted", "1");
    }, r.age);
    const { page, errors, notes } = await open(context, server.url, "?hold=1");
    await run(page, "set main.levelScore 3");
    await hideTab(page);
    assert.equal((await stored(page)) !== null, r.writes);
    assert.equal(notes.length, r.writes ? 0 : 1, notes.join("\n"));
    const held = () => page.evaluate(() => JSON.parse(localStorage.getItem("stolen-kisses/writer")));
    const first = await held();
    await sleep(2500);
    const later = await held();
    if (r.writes) {
      assert.notEqual(first.tab, "other");
      assert.equal(later.tab, first.tab);
      assert.ok(later.at > first.at, JSON.stringify([first, later]));
    } else {
      assert.deepEqual(later, first);  // the other tab's, untouched
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// Even the writer writes only over the record it read or wrote: one that was
// saved meanwhile by something else (a tab of an earlier build, which takes
// no lock) is left as it is, and the writer stops saving and says so.
test("the writer never writes over a record another tab saved meanwhile", async () => {
  const context = await browser.newContext();
  const { page, errors, notes } = await open(context, server.url, "?hold=1");
  await run(page, "set main.levelScore 4");
  await hideTab(page);
  assert.equal(JSON.parse(await stored(page)).levelScore, 4);
  const theirs = JSON.stringify({ selectCnt: 3, levelScore: 40 });
  await page.evaluate((t) => localStorage.setItem("stolen-kisses/levels", t), theirs);
  await setVisibility(page, "visible");
  await run(page, "set main.levelScore 7");
  await hideTab(page);
  assert.equal(await stored(page), theirs);
  assert.equal(notes.length, 1, notes.join("\n"));
  assert.match(notes[0], /another tab or window of the game saves the progress.*plays without saving/);
  assert.equal(await noteShown(page), unsavedNote);
  assert.deepEqual(errors, []);
  await context.close();
});

const moments = [
  { name: "the title", script: "wait 4400" },
  { name: "a scene in play", script: toPlay + "\nwait 1500" },
];
for (const moment of moments) {
  test(`the page draws ${moment.name} as the desktop's software render does`, async (t) => {
    const dir = process.env.SK_KEEP_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-shot-"));
    try {
      const stem = moment.name.replace(/\W+/g, "-");
      const want = path.join(dir, stem + "-desktop.png"), got = path.join(dir, stem + "-page.png");
      execFileSync(desktop, ["--seed", "5", "--data-dir", path.join(dir, "data"), "--script", "-"],
                   { input: moment.script + "\nscreenshot " + want + "\n" });
      const context = await browser.newContext({ viewport: { width: 1280, height: 810 } });
      const { page, errors } = await open(context, server.url, "?seed=5&hold=1");
      await run(page, moment.script);
      await nextFrames(page);  // the moment is drawn and presented
      await page.screenshot({ path: got });
      const d = await comparePictures(page, want, got);
      t.diagnostic(`mean difference ${d.mean}, share of pixels off by more than 40: ${d.farShare}`);
      assert.ok(d.mean < 1.5 && d.farShare < 0.003, JSON.stringify(d));
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      if (!process.env.SK_KEEP_SHOTS) fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}

// Above a ratio of 2 the rasters are those of a ratio of 2 and the browser
// scales the picture up: a phone at 3 keeps the texture memory of one at 2,
// and its picture, the whole screen, is the ratio-2 picture scaled.
test("a phone at a ratio of 3 draws the ratio-2 picture scaled up, with its rasters", async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-ratio-"));
  try {
    const seen = {};
    for (const ratio of [2, 3]) {
      const context = await browser.newContext({ ...phone, deviceScaleFactor: ratio });
      const { page, errors } = await open(context, server.url, "?seed=5&hold=1");
      await run(page, toPlay + "\nwait 1500");
      await nextFrames(page);
      const file = path.join(dir, `scene-${ratio}.png`);
      await page.screenshot({ path: file });
      seen[ratio] = { file, textureBytes: (await page.evaluate(() => window.sk.stats())).textureBytes };
      assert.deepEqual(errors, []);
      if (ratio === 3) {
        const d = await comparePictures(page, seen[2].file, file, [844 * 2, 390 * 2]);
        t.diagnostic(`textures at 2: ${seen[2].textureBytes} bytes, at 3: ${seen[3].textureBytes}; ` +
                     `mean difference ${d.mean}, share of pixels off by more than 40: ${d.farShare}`);
        assert.ok(d.mean < 1.5 && d.farShare < 0.003, JSON.stringify(d));
        assert.ok(seen[3].textureBytes > 0 && seen[3].textureBytes <= seen[2].textureBytes * 1.02,
                  JSON.stringify([seen[2].textureBytes, seen[3].textureBytes]));
      }
      await context.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A GET of `file` from the server with `headers`: status, headers, body as sent.
function fetchRaw(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

// The page's files are sent compressed where the browser accepts it, with the
// right headers, and decode to the files themselves; pictures that do not
// shrink are sent as they are.
const encodings = [
  { file: "stolen-kisses.wasm", accept: "gzip, deflate, br", encoding: "br", type: "application/wasm" },
  { file: "stolen-kisses.wasm", accept: "gzip", encoding: "gzip", type: "application/wasm" },
  { file: "stolen-kisses.data", accept: "br;q=0, gzip", encoding: "gzip", type: "application/octet-stream" },
  { file: "stolen-kisses.js", accept: "", encoding: undefined, type: "text/javascript; charset=utf-8" },
  { file: "index.html", accept: "br", encoding: "br", type: "text/html; charset=utf-8" },
  { file: "icon-512.png", accept: "gzip, br", encoding: undefined, type: "image/png", vary: undefined },
];
test("the page's files are sent compressed with the right headers", async () => {
  for (const c of encodings) {
    const what = `${c.file} for "${c.accept}"`;
    const r = await fetchRaw(server.url + c.file, { "Accept-Encoding": c.accept });
    assert.equal(r.status, 200, what);
    assert.equal(r.headers["content-encoding"], c.encoding, what);
    assert.equal(r.headers["content-type"], c.type, what);
    assert.equal(r.headers.vary, "vary" in c ? c.vary : "Accept-Encoding", what);
    assert.equal(Number(r.headers["content-length"]), r.body.length, what);
    const body = c.encoding === "br" ? zlib.brotliDecompressSync(r.body)
               : c.encoding === "gzip" ? zlib.gunzipSync(r.body) : r.body;
    assert.ok(body.equals(fs.readFileSync(path.join(site, c.file))), what);
    if (c.encoding) assert.ok(r.body.length < body.length * 0.5, `${what}: ${r.body.length} of ${body.length}`);
    // A copy the browser holds is revalidated for nothing.
    const again = await fetchRaw(server.url + c.file, { "Accept-Encoding": c.accept, "If-None-Match": r.headers.etag });
    assert.deepEqual([again.status, again.body.length], [304, 0], what);
  }
});

test("the page can be installed: its manifest names the game, its icons and landscape", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url);
  const m = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const manifest = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const r = await fetch(new URL(icon.src, link.href));
      icons.push([icon.sizes, icon.purpose || "any", r.status, r.headers.get("content-type"),
                  (await r.arrayBuffer()).byteLength > 0]);
    }
    return { id: manifest.id, name: manifest.name, short: manifest.short_name, orientation: manifest.orientation,
             display: manifest.display, icons };
  });
  assert.ok(m.short.length <= 12 && "Stolen Kisses".includes(m.short), m.short);  // whole under an icon
  delete m.short;
  assert.deepEqual(m, {
    id: "stolen-kisses", name: "Stolen Kisses", orientation: "landscape", display: "fullscreen",
    icons: [["any", "any", 200, "image/svg+xml", true], ["192x192", "any", 200, "image/png", true],
            ["512x512", "any", 200, "image/png", true], ["512x512", "maskable", 200, "image/png", true]],
  });
  // The maskable icon fills its square, and everything but its background is
  // inside the middle circle of 80 % that every mask keeps.
  const icon = "data:image/png;base64," + fs.readFileSync(path.join(site, "icon-maskable-512.png")).toString("base64");
  const outside = await page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext("2d");
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, c.width, c.height).data;
    const back = d.slice(0, 4);
    let off = 0, seeThrough = 0;
    for (let y = 0; y < c.height; y++) {
      for (let x = 0; x < c.width; x++) {
        const i = 4 * (y * c.width + x);
        if (d[i + 3] < 255) seeThrough++;
        const r = Math.hypot(x + 0.5 - c.width / 2, y + 0.5 - c.height / 2);
        if (r > 0.4 * c.width && [0, 1, 2].some((k) => Math.abs(d[i + k] - back[k]) > 8)) off++;
      }
    }
    return { size: [c.width, c.height], off, seeThrough };
  }, icon);
  assert.deepEqual(outside, { size: [512, 512], off: 0, seeThrough: 0 });
  await context.close();
});

test("after one visit the page starts and plays with the server stopped", async () => {
  const own = await serve();
  const context = await browser.newContext();
  try {
    const { page, errors } = await open(context, own.url);
    // The worker has cached the page and answers its requests.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await own.stop();
    await page.reload();
    await page.waitForFunction(() => window.skLoaded === true, null, { timeout: 30000 });
    await run(page, "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 500");
    assert.equal((await get(page, "main:label"))["main:label"], "gamepage");
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await own.stop();
  }
});

// A copy of the page in `dir`.
function copySite(dir) {
  fs.cpSync(site, dir, { recursive: true });
  return dir;
}

// Makes the page in `dir` a new build: one of its files changes, and so does
// the worker's build stamp.
function newBuild(dir, mark) {
  fs.appendFileSync(path.join(dir, "turn-phone.svg"), `<!-- ${mark} -->\n`);
  const sw = path.join(dir, "sw.js");
  fs.writeFileSync(sw, fs.readFileSync(sw, "utf8").replace(/var BUILD = "([^"]*)"/, `var BUILD = "$1${mark}"`));
}

// Opens the page in a new tab and waits until its worker controls it (the
// offline copy is made).
async function openControlled(context, url) {
  const opened = await open(context, url);
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  return opened;
}

// The names of the game's caches in the page's origin.
function gameCaches(page) {
  return page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith("stolen-kisses")));
}

test("a first visit downloads each file of the page once, offline copy included", async () => {
  const from = server.responses.length;
  const context = await browser.newContext();
  try {
    // Controlled: the worker is active, so its copy of every file is made.
    const { errors } = await openControlled(context, server.url);
    const sent = {};
    for (const r of server.responses.slice(from)) if (r.status === 200) sent[r.path] = (sent[r.path] || 0) + 1;
    for (const file of ["/index.html", "/stolen-kisses.js", "/stolen-kisses.wasm", "/stolen-kisses.data"])
      assert.equal(sent[file], 1, `${file} sent ${sent[file]} times: ${JSON.stringify(sent)}`);
    assert.ok(Object.values(sent).every((n) => n === 1), JSON.stringify(sent));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test("two builds under two paths of one origin keep each other's offline copy", async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-paths-"));
  const own = await serve(root);
  const context = await browser.newContext();
  try {
    copySite(path.join(root, "a"));
    newBuild(copySite(path.join(root, "b")), "b");
    for (const dir of ["a/", "b/"]) {
      const { page, errors } = await openControlled(context, own.url + dir);
      assert.deepEqual(errors, []);
      await page.close();
    }
    await own.stop();
    for (const dir of ["a/", "b/"]) {
      const { page, errors } = await open(context, own.url + dir, "?hold=1");
      await run(page, "wait 4400");
      assert.equal((await get(page, "main:label"))["main:label"], "start", dir);
      assert.deepEqual(errors, []);
      await page.close();
    }
  } finally {
    await context.close();
    await own.stop();
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test("a page open when a new build arrives finishes on its own; the next load is the new one", async () => {
  const dir = copySite(fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-update-")));
  const own = await serve(dir);
  const context = await browser.newContext();
  const turnPicture = (page) => page.evaluate(() => fetch("turn-phone.svg").then((r) => r.text()));
  try {
    const { page, errors } = await openControlled(context, own.url);
    newBuild(dir, "two");
    const changed = page.evaluate(() => new Promise((r) => {
      navigator.serviceWorker.addEventListener("controllerchange", r, { once: true });
    }));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await changed;  // the new build is active
    // This page still gets the files of the build it started with...
    assert.doesNotMatch(await turnPicture(page), /two/);
    // ... and says that a new version is ready.
    await page.waitForFunction(() => getComputedStyle(document.getElementById("note")).display !== "none");
    assert.match(await page.evaluate(() => document.getElementById("note").textContent), /^A new version is ready/);
    assert.equal((await gameCaches(page)).filter((n) => n.startsWith("stolen-kisses " + own.url)).length, 2);
    // The next load is the new build, and the old one's copy goes.
    await page.reload();
    await page.waitForFunction(() => window.skLoaded === true, null, { timeout: 30000 });
    assert.match(await turnPicture(page), /two/);
    for (let i = 0; ; i++) {
      const left = (await gameCaches(page)).filter((n) => n.startsWith("stolen-kisses " + own.url));
      if (left.length === 1 && left[0].endsWith("two")) break;
      if (i === 50) assert.fail(`the old build's cache stays: ${left.join(", ")}`);
      await page.waitForTimeout(100);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await own.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("the build stamp is made of every file of the site", () => {
  const dir = copySite(fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-stamp-")));
  const stamp = () => {
    execFileSync("bash", [path.join(__dirname, "../../tools/web-stamp.sh"), dir]);
    const sw = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
    return { build: /var BUILD = "([0-9a-f]{16})"/.exec(sw)[1], files: JSON.parse(/var FILES = (\[[^\]]*\])/.exec(sw)[1]) };
  };
  try {
    const files = fs.readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f) && f !== "sw.js").sort();
    const first = stamp();
    assert.equal(first.build, /var BUILD = "([0-9a-f]{16})"/.exec(fs.readFileSync(path.join(site, "sw.js"), "utf8"))[1]);
    assert.deepEqual(first.files, files);
    const seen = new Set([first.build]);
    for (const f of files) {
      fs.appendFileSync(path.join(dir, f), "\n");
      const next = stamp().build;
      assert.ok(!seen.has(next), `${f} is not in the build stamp`);
      seen.add(next);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("the page asks to keep its storage once the player has touched it", async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    window.skPersistAsked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => { window.skPersistAsked += 1; return Promise.resolve(true); };
  });
  const { page, errors } = await open(context, server.url, "?hold=1");
  assert.equal(await page.evaluate(() => window.skPersistAsked), 0);
  for (let i = 0; i < 2; i++) await page.touchscreen.tap(422, 300);
  await page.waitForFunction(() => window.skPersistAsked > 0);
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => window.skPersistAsked), 1);
  assert.deepEqual(errors, []);
  await context.close();
});
