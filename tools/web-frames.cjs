// Frame times of a stage in play in each browser engine, side by side: the
// page at 844 x 390 CSS pixels plays level 1's first stage on the wall clock
// for a while (onlookers and peekers at work, nobody kissing), and for each
// engine prints the time between animation frames (what the player sees) and
// the module's own cost per frame (events, game logic and drawing), as the
// median, the 99th percentile and the longest.
//   ./web.sh --build-only   then, with tools/web-test.sh's drivers on NODE_PATH:
//   xvfb-run -a -s "-screen 0 2560x1440x24" node tools/web-frames.cjs [seconds] [pixel ratio] [engine...]
// Engines: chromium, chromium-nogl (no WebGL: SDL's software renderer),
// firefox (software WebGL), webkit (a whole pixel ratio only).
"use strict";
const { engines } = require("../tests/web/engines.cjs");
const { toPlay, sleep, serve, run, loaded } = require("../tests/web/helpers.cjs");

const seconds = Number(process.argv[2] || 60);
const ratio = Number(process.argv[3] || 2);
const chosen = process.argv.slice(4);
const variants = {
  chromium: ["chromium", { webgl: true }],
  "chromium-nogl": ["chromium", { webgl: false }],
  firefox: ["firefox", {}],
  webkit: ["webkit", {}],
};

const fmt = (x) => x.toFixed(2).padStart(7);

(async () => {
  const server = await serve();
  console.log(`a stage in play for ${seconds} s at 844 x 390, device pixel ratio ${ratio}; ms per frame`);
  console.log("engine          frames  between frames: median    p99    max | module: median    p99    max");
  try {
    for (const name of chosen.length ? chosen : Object.keys(variants)) {
      const [engine, options] = variants[name];
      const why = engines[engine].unavailable();
      if (why) {
        console.log(`${name.padEnd(15)} skipped: ${why}`);
        continue;
      }
      const browser = await engines[engine].launch({ ...options, ratio });
      try {
        const page = await browser.newPage({ width: 844, height: 390 });
        await page.goto(server.url + "?hold=1&seed=3");
        await loaded(page);
        await run(page, toPlay);
        await page.evaluate(() => {
          window.sk.holdClock(false);
          window.sk.stats(true);
          const gaps = window.skGaps = [];
          let last = 0;
          const step = (t) => {
            if (last) gaps.push(t - last);
            last = t;
            requestAnimationFrame(step);
          };
          requestAnimationFrame(step);
        });
        await sleep(seconds * 1000);
        const r = await page.evaluate(() => {
          const g = window.skGaps.slice().sort((a, b) => a - b);
          const at = (q) => g[Math.min(g.length - 1, Math.floor(q * g.length))];
          return { gaps: [at(0.5), at(0.99), g[g.length - 1]], frames: g.length, stats: window.sk.stats(false),
                   label: JSON.parse(window.sk.console("get main:label"))["main:label"] };
        });
        if (r.label !== "gamepage") console.log(`${name}: the stage ended early (at ${r.label})`);
        const s = r.stats;
        console.log(`${name.padEnd(15)} ${String(r.frames).padStart(6)}  ${" ".repeat(15)}${r.gaps.map(fmt).join("")}` +
                    ` | ${" ".repeat(7)}${fmt(s.medianMs)}${fmt(s.p99Ms)}${fmt(s.maxMs)}`);
        await page.close();
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.stop();
  }
})();
