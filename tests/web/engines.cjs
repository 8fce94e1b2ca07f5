// The browser engines the page is tested and measured in, each behind one
// small page interface, so a test or a measurement is written once for all:
//   chromium   Debian's Chromium through playwright-core, headless; WebGL by
//              SwiftShader, or none at all (webgl: false: --disable-3d-apis)
//   firefox    Firefox ESR through puppeteer-core over WebDriver BiDi, on an
//              X display (headless Firefox has no WebGL), its WebGL held to
//              Mesa's software rasteriser (LIBGL_ALWAYS_SOFTWARE), touch on
//   webkit     WebKitGTK's MiniBrowser through WebKitWebDriver and
//              selenium-webdriver, on an X display (the MiniBrowser has no
//              headless mode); the pixel ratio is GDK_SCALE, whole numbers
//              only; its WebDriver gives mouse input only
// A page: evaluate(fn, arg) runs fn(arg) in the page and resolves to its
// result; goto(url) and reload() resolve once the document has loaded;
// down(x, y) and up(x, y) hold and lift the engine's pointer (a finger where
// the page has touch, else the mouse) at CSS pixels; screenshot(file) writes
// the viewport as a PNG in device pixels; setSize({width, height}) gives the
// viewport another size in CSS pixels; errors() lists console errors,
// uncaught exceptions and the page's own failure text; close().
//   SK_CHROMIUM, SK_FIREFOX, SK_WEBKIT_DRIVER, SK_MINIBROWSER  the programs
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");

const programs = {
  chromium: process.env.SK_CHROMIUM || "/usr/bin/chromium",
  firefox: process.env.SK_FIREFOX || "/usr/bin/firefox-esr",
  webkitDriver: process.env.SK_WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver",
  miniBrowser: process.env.SK_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const installed = (file) => {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
};
const hasModule = (name) => {
  try {
    require.resolve(name);
    return true;
  } catch {
    return false;
  }
};

// The page's own failure text ("The game could not start: ...") and what the
// page collected itself (engines whose driver reports no console, see
// watchErrors).
async function pageFailures(page) {
  return page.evaluate(() => {
    const msg = document.querySelector("#splash .msg");
    return (window.skErrors || []).concat(msg && msg.textContent ? [msg.textContent] : []);
  });
}

// Collects, in the page, what a driver without console events cannot see.
function watchErrors() {
  if (window.skErrors) return;
  window.skErrors = [];
  addEventListener("error", (e) => window.skErrors.push(String(e.message)));
  addEventListener("unhandledrejection", (e) => window.skErrors.push("unhandled rejection: " + e.reason));
  const error = console.error;
  console.error = function (...args) {
    window.skErrors.push(args.map(String).join(" "));
    return error.apply(console, args);
  };
}

// An engine's page over a playwright or puppeteer page (their APIs agree here).
function scriptedPage(page, close, touch, onTouch, setSize) {
  const seen = [];
  page.on("console", (m) => { if (m.type() === "error") seen.push(m.text()); });
  page.on("pageerror", (e) => seen.push(String(e)));
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    down: async (x, y) => {
      if (touch) return onTouch("start", x, y);
      await page.mouse.move(x, y);
      await page.mouse.down();
    },
    up: (x, y) => (touch ? onTouch("end", x, y) : page.mouse.up()),
    screenshot: (file) => page.screenshot({ path: file }),
    setSize,
    errors: async () => seen.concat(await pageFailures(page)),
    close,
  };
}

// Launches Debian's Chromium; pages of `width` x `height` CSS pixels at `ratio`.
async function chromium({ webgl = true, ratio = 1, touch = false }) {
  const { chromium: driver } = require("playwright-core");
  const args = ["--no-sandbox", "--autoplay-policy=no-user-gesture-required"];
  if (!webgl) args.push("--disable-3d-apis", "--disable-webgl");
  const browser = await driver.launch({ executablePath: programs.chromium, args });
  return {
    async newPage({ width, height }) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio,
                                                 hasTouch: touch, isMobile: touch });
      const page = await context.newPage();
      let cdp = null;
      const onTouch = async (type, x, y) => {
        cdp = cdp || await context.newCDPSession(page);
        await cdp.send("Input.dispatchTouchEvent",
                       { type: type === "start" ? "touchStart" : "touchEnd", touchPoints: [{ x, y, id: 1 }] });
      };
      return scriptedPage(page, () => context.close(), touch, onTouch, (size) => page.setViewportSize(size));
    },
    close: () => browser.close(),
  };
}

// Launches Firefox ESR on the X display of $DISPLAY.
async function firefox({ ratio = 1, touch = false }) {
  const puppeteer = require("puppeteer-core");
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: programs.firefox, headless: false,
    env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: "1" },
    extraPrefsFirefox: {
      "dom.w3c_touch_events.enabled": 1,  // touch events on a desktop without a touch screen
      "media.autoplay.default": 0, "media.autoplay.blocking_policy": 0,
    },
  });
  return {
    async newPage({ width, height }) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch });
      const onTouch = (type, x, y) => (type === "start" ? page.touchscreen.touchStart(x, y)
                                                        : page.touchscreen.touchEnd());
      return scriptedPage(page, () => context.close(), touch, onTouch,
                          (size) => page.setViewport({ ...size, deviceScaleFactor: ratio, hasTouch: touch,
                                                       isMobile: touch }));
    },
    close: () => browser.close(),
  };
}

// A free port of 127.0.0.1 (for a driver that must be told one).
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Starts WebKitWebDriver on the X display of $DISPLAY; each page is a session
// of its own (a fresh MiniBrowser with its own storage).
async function webkit({ ratio = 1 }) {
  const { Builder } = require("selenium-webdriver");
  const { Origin } = require("selenium-webdriver/lib/input");
  const port = await freePort();
  const env = { ...process.env, GDK_SCALE: String(ratio), LIBGL_ALWAYS_SOFTWARE: "1" };
  const service = spawn(programs.webkitDriver, [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  service.stderr.on("data", (d) => { log = (log + d).slice(-4000); });
  const exited = new Promise((r) => service.once("exit", r));
  const server = `http://127.0.0.1:${port}`;
  for (let i = 0; ; ++i) {  // until the driver answers
    try {
      if ((await fetch(server + "/status")).ok) break;
    } catch {}
    if (i === 100) throw new Error("WebKitWebDriver did not start: " + log);
    await sleep(50);
  }
  const capabilities = {
    browserName: "MiniBrowser",
    "webkitgtk:browserOptions": { binary: programs.miniBrowser, args: ["--automation"] },
  };
  return {
    async newPage({ width, height }) {
      const driver = await new Builder().usingServer(server).withCapabilities(capabilities).build();
      const evaluate = (fn, arg) => (arg === undefined ? driver.executeScript(fn) : driver.executeScript(fn, arg));
      // The window's size is its outside: grown by what its frame takes.
      const window = driver.manage().window();
      await window.setRect({ width, height });
      const inner = await evaluate(() => [innerWidth, innerHeight]);
      const frame = [width - inner[0], height - inner[1]];
      const setSize = (size) => window.setRect({ width: size.width + frame[0], height: size.height + frame[1] });
      await setSize({ width, height });
      const loaded = () => evaluate(watchErrors);
      return {
        evaluate,
        goto: async (url) => { await driver.get(url); await loaded(); },
        reload: async () => { await driver.navigate().refresh(); await loaded(); },
        down: (x, y) => driver.actions({ async: true })
          .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).press().perform(),
        up: () => driver.actions({ async: true }).release().perform(),
        screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), "base64")),
        setSize,
        errors: () => pageFailures({ evaluate }),
        close: () => driver.quit(),
      };
    },
    close: async () => {
      service.kill();
      await exited;
    },
  };
}

// The engines: their launcher (options: ratio, the device pixel ratio;
// touch; webgl for Chromium) and why one cannot run here (null: it can).
const engines = {
  chromium: { launch: chromium,
              unavailable: () => (installed(programs.chromium) ? null : `${programs.chromium} is not installed`) },
  firefox: { launch: firefox,
             unavailable: () => !installed(programs.firefox) ? `${programs.firefox} is not installed`
               : !hasModule("puppeteer-core") ? "puppeteer-core is not installed"
               : !process.env.DISPLAY ? "no X display (DISPLAY; headless Firefox has no WebGL)" : null },
  webkit: { launch: webkit,
            unavailable: () => !installed(programs.webkitDriver) ? `${programs.webkitDriver} is not installed`
              : !installed(programs.miniBrowser) ? `${programs.miniBrowser} is not installed`
              : !hasModule("selenium-webdriver") ? "selenium-webdriver is not installed"
              : !process.env.DISPLAY ? "no X display (DISPLAY; the MiniBrowser has no headless mode)" : null },
};

module.exports = { engines, programs };
