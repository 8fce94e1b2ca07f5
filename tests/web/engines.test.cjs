// The page in the browser engines beside page.test.cjs's Chromium: Firefox
// ESR with the software WebGL of a machine without a GPU, WebKitGTK, and
// Chromium with no WebGL at all (SDL's software renderer). In each, at a
// phone's size: the page loads with no errors and is drawn at the device's
// pixels, a hold on the couple fills the meter until it lets go, a completed
// level is kept across a reload, and after one visit the page starts and
// plays with its server stopped. An engine that is not installed here is
// skipped, saying why. Run by tools/web-test.sh, under xvfb-run: Firefox and
// the MiniBrowser need an X display (engines.cjs).
"use strict";
const { describe, test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { engines } = require("./engines.cjs");
const { toPlay, sleep, serve, run, get, nextFrames, waitFor, loaded, until, completeLevel1, holdOnCouple,
        comparePictures } = require("./helpers.cjs");

const phone = { width: 844, height: 390 };

const variants = [
  // A machine whose only GL is Mesa's software rasteriser: WebGL all the same.
  { name: "Firefox ESR with software WebGL, a finger", engine: "firefox", options: { ratio: 3, touch: true },
    context: "webgl", softwareGl: true },
  { name: "WebKitGTK, the mouse", engine: "webkit", options: { ratio: 2 }, context: "webgl" },
  { name: "Chromium without WebGL, the mouse", engine: "chromium", options: { webgl: false, ratio: 3 },
    context: "2d" },
];

for (const v of variants) {
  const engine = engines[v.engine];
  const ratio = v.options.ratio;
  describe(v.name, { skip: engine.unavailable() || false }, () => {
    let browser, server;
    const open = async (query = "?hold=1") => {
      const page = await browser.newPage(phone);
      await page.goto(server.url + query);
      await loaded(page);
      return page;
    };
    before(async () => {
      server = await serve();
      browser = await engine.launch(v.options);
    });
    after(async () => {
      await browser?.close();
      await server?.stop();
    });

    test("the page loads with no errors and draws at the device's pixels", async (t) => {
      const page = await open();
      try {
        await run(page, "wait 4400");
        await until(page, "start");
        const shown = await page.evaluate(() => {
          const c = document.getElementById("canvas");
          // The canvas has its context by now: asking for a 2D one makes none.
          return { css: [innerWidth, innerHeight], canvas: [c.width, c.height],
                   context: c.getContext("2d") ? "2d" : "webgl" };
        });
        assert.deepEqual(shown, { css: [phone.width, phone.height],
                                  canvas: [phone.width * ratio, phone.height * ratio], context: v.context });
        const w = phone.width * ratio, h = phone.height * ratio;
        const r = await get(page, "main._scaleFactorX main._scaleFactorY");
        assert.ok(Math.abs(r["main._scaleFactorX"] - w / 1280) < 1e-9, JSON.stringify(r));
        assert.ok(Math.abs(r["main._scaleFactorY"] - h / 810) < 1e-9, JSON.stringify(r));
        // The banner: 320 x 50 CSS pixels at the bottom centre.
        assert.deepEqual(await get(page, "ads.banner:x ads.banner:y ads.banner:scaleX ads.banner:scaleY"),
                         { "ads.banner:x": (w - 320 * ratio) / 2, "ads.banner:y": h - 50 * ratio,
                           "ads.banner:scaleX": ratio, "ads.banner:scaleY": ratio });
        if (v.softwareGl) {
          const gl = await page.evaluate(() => {
            const g = document.createElement("canvas").getContext("webgl");
            return g && g.getParameter(g.RENDERER);
          });
          t.diagnostic(`WebGL renderer: ${gl}`);
          assert.match(String(gl), /llvmpipe|softpipe|software/i);
        }
        // It plays on: the title's button into the first stage.
        await run(page, "click play_btn\nclick easy\nclick leve1\nwait 500");
        assert.equal((await get(page, "main:label"))["main:label"], "gamepage");
        assert.deepEqual(await page.errors(), []);
      } finally {
        await page.close();
      }
    });

    if (v.context === "2d") {
      test("the picture without WebGL is the whole picture WebGL draws", async (t) => {
        const dir = process.env.SK_KEEP_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "sk-web-nogl-"));
        const reference = await engines.chromium.launch({ webgl: true, ratio });
        try {
          const shots = [];
          for (const [b, name] of [[browser, "software"], [reference, "webgl"]]) {
            const page = await b.newPage(phone);
            await page.goto(server.url + "?seed=5&hold=1");
            await loaded(page);
            await run(page, toPlay + "\nwait 1500");
            await nextFrames(page);
            const file = path.join(dir, `scene-${name}.png`);
            await page.screenshot(file);
            shots.push(file);
            if (name === "webgl") {
              const d = await comparePictures(page, shots[0], shots[1]);
              t.diagnostic(`mean difference ${d.mean}, share of pixels off by more than 40: ${d.farShare}`);
              assert.ok(d.mean < 1.5 && d.farShare < 0.003, JSON.stringify(d));
            }
            assert.deepEqual(await page.errors(), []);
            await page.close();
          }
        } finally {
          await reference.close();
          if (!process.env.SK_KEEP_SHOTS) fs.rmSync(dir, { recursive: true, force: true });
        }
      });
    }

    if (v.context === "2d") {
      test("a page opened in portrait without WebGL takes the landscape device pixels once turned", async () => {
        const page = await browser.newPage({ width: phone.height, height: phone.width });
        try {
          await page.goto(server.url + "?hold=1");
          await loaded(page);
          await page.setSize(phone);
          await sleep(300);
          const w = phone.width * ratio, h = phone.height * ratio;
          assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [w, h]);
          const r = await get(page, "main._scaleFactorX main._scaleFactorY");
          assert.ok(Math.abs(r["main._scaleFactorX"] - w / 1280) < 1e-9, JSON.stringify(r));
          assert.ok(Math.abs(r["main._scaleFactorY"] - h / 810) < 1e-9, JSON.stringify(r));
          // A wider window later: the picture keeps its size, letterboxed, and
          // a press still lands on what it points at (the title's play button).
          await page.setSize({ width: phone.width + 200, height: phone.height });
          await sleep(300);
          assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [w + 200 * ratio, h]);
          await run(page, "wait 4400");
          const [bx, by] = [100 + 640 * phone.width / 1280, 452 * phone.height / 810];
          await page.down(bx, by);
          await page.up(bx, by);
          await nextFrames(page);
          await run(page, "wait 100");
          assert.equal((await get(page, "main:label"))["main:label"], "Mode_page");
          assert.deepEqual(await page.errors(), []);
        } finally {
          await page.close();
        }
      });
    }

    test(`a hold on the couple with ${v.options.touch ? "a finger" : "the mouse"} fills the meter until it lets go`,
         async () => {
      const page = await open("?seed=3&hold=1");
      try {
        await page.evaluate(() => {
          window.skTouches = 0;
          document.addEventListener("touchstart", () => { window.skTouches += 1; }, true);
        });
        await holdOnCouple(page, phone, page.down, page.up);
        // A finger came as a touch, not as a mouse made from it.
        assert.equal(await page.evaluate(() => window.skTouches), v.options.touch ? 1 : 0);
        assert.deepEqual(await page.errors(), []);
      } finally {
        await page.close();
      }
    });

    test("a completed level is kept across a reload", async () => {
      const page = await open();
      try {
        await completeLevel1(page);
        await page.reload();
        await loaded(page);
        assert.deepEqual(await get(page, "main.selectCnt main.levelScore"),
                         { "main.selectCnt": 2, "main.levelScore": 12 });
        assert.deepEqual(await page.errors(), []);
      } finally {
        await page.close();
      }
    });

    test("after one visit the page starts and plays with the server stopped", async () => {
      const own = await serve();
      const page = await browser.newPage(phone);
      try {
        await page.goto(own.url);
        await loaded(page);
        // The worker has cached the page and answers its requests.
        await waitFor(page, () => navigator.serviceWorker.controller !== null, "a controlling worker");
        await own.stop();
        await page.reload();
        await loaded(page);
        await run(page, "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 500");
        assert.equal((await get(page, "main:label"))["main:label"], "gamepage");
        assert.deepEqual(await page.errors(), []);
      } finally {
        await page.close();
        await own.stop();
      }
    });
  });
}
