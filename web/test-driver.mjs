// Plays the web build in headless Chromium and checks what a phone player would notice.
// usage: node test-driver.mjs   (environment: LIFTER_URL, LIFTER_CHROMIUM, LIFTER_NATIVE_DIR,
// LIFTER_SHOTS, PUPPETEER_CORE: the module's entry file)
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";

const puppeteer = (await import(process.env.PUPPETEER_CORE)).default;
const url = process.env.LIFTER_URL;
const nativeDir = process.env.LIFTER_NATIVE_DIR;
const shots = process.env.LIFTER_SHOTS;
mkdirSync(shots, { recursive: true });

const browser = await puppeteer.launch({
  executablePath: process.env.LIFTER_CHROMIUM,
  headless: true,
  // CI runs as root; phones keep sound off until the first touch.
  args: ["--no-sandbox", "--autoplay-policy=user-gesture-required", "--use-gl=swiftshader",
    "--enable-unsafe-swiftshader", "--disable-background-timer-throttling"],
});

let failures = 0;
const results = [];
function check(name, ok, detail = "") {
  results.push(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  console.log(results[results.length - 1]);
  if (!ok) failures++;
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/// A page in a fresh profile (its own browser storage), optionally in another language.
async function open({ width, height, scale = 1, mobile = false, language = "en-US", args = "",
  frameTimes = false }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
  page.on("console", (m) => { if (m.type() === "error") console.log("console:", m.text()); });
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, "language", { get: () => lang });
    Object.defineProperty(navigator, "languages", { get: () => [lang] });
    // The loading bar's widths as the data comes in.
    window.lifterBarWidths = [];
    new MutationObserver(() => {
      const bar = document.getElementById("loading-bar");
      const loading = document.getElementById("loading");
      if (bar && loading && loading.style.display !== "none" && bar.style.width)
        window.lifterBarWidths.push(parseFloat(bar.style.width));
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["style"] });
  }, language);
  // The page's Module gets the loop's hooks as it is set, before the game's first frame.
  if (frameTimes) {
    await page.evaluateOnNewDocument(() => {
      window.lifterFrameTimes = [];
      let module, began = 0;
      Object.defineProperty(window, "Module", { configurable: true, get: () => module, set: (m) => {
        module = m;
        m.preMainLoop = () => { began = performance.now(); };
        m.postMainLoop = () => { window.lifterFrameTimes.push(performance.now() - began); };
      } });
    });
  }
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile });
  await page.goto(url + (args ? "?args=" + encodeURIComponent(args) : ""));
  await page.waitForFunction(() => window.lifterStarted, { timeout: 120000 });
  return { context, page };
}

async function readSave(page, name) {
  return page.evaluate((file) => {
    try {
      return new TextDecoder().decode(FS.readFile("/save/" + file)).replace(/^\uFEFF/, "");
    } catch (e) {
      return null;
    }
  }, name);
}

/// Pixels of a PNG (a file's bytes, base64) or of the page's own screenshot, inside the page.
async function compare(page, webPng, nativePng) {
  return page.evaluate(async (a, b) => {
    async function pixels(base64) {
      const image = await createImageBitmap(await (await fetch("data:image/png;base64," + base64)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      return { w: image.width, h: image.height, d: g.getImageData(0, 0, image.width, image.height).data };
    }
    const x = await pixels(a), y = await pixels(b);
    if (x.w !== y.w || x.h !== y.h) return { sizes: `${x.w}x${x.h} vs ${y.w}x${y.h}` };
    let differing = 0, worst = 0;
    for (let i = 0; i < x.d.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 3; c++) most = Math.max(most, Math.abs(x.d[i + c] - y.d[i + c]));
      if (most > 0) differing++;
      worst = Math.max(worst, most);
    }
    return { differing, worst, total: x.w * x.h };
  }, webPng, nativePng);
}

async function canvasShot(page, file) {
  const data = await page.screenshot({ encoding: "base64" });
  writeFileSync(`${shots}/${file}`, Buffer.from(data, "base64"));
  return data;
}

async function tap(page, x, y) {
  await page.touchscreen.tap(x, y);
}

const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

// 1. A seeded bot run matches the native build's picture of the same frame, in English and in
// Chinese (drawn with the cut CJK font on the web, the full one natively).
for (const [name, args] of [["bot run", "--autoplay win --seed 7 --language en --fixed-step --frames 900"],
  ["Chinese text", "--seed 7 --language zh --fixed-step --frames 120"]]) {
  const { context, page } = await open({ width: 1280, height: 720, args });
  await page.waitForFunction(() => window.lifterRunEnded, { timeout: 300000 });
  const web = await canvasShot(page, `${name.replace(" ", "-")}-web.png`);
  const native = readFileSync(`${nativeDir}/${name.replace(" ", "-")}.png`).toString("base64");
  const difference = await compare(page, web, native);
  check(`${name}: the web frame is the native frame`, difference.differing === 0,
    JSON.stringify(difference));
  await context.close();
}

// 2. The loading bar shows while the data loads; sound waits for the first tap; the page
// neither scrolls nor zooms; the first run follows the browser's language.
{
  const { context, page } = await open({ width: 390, height: 844, scale: 2, mobile: true, language: "de-DE" });
  const widths = await page.evaluate(() => window.lifterBarWidths);
  check("the loading bar shows while the data loads", widths.length > 0 && widths.some((w) => w > 0 && w <= 100),
    `widths ${JSON.stringify(widths.slice(0, 8))}`);
  check("the loading bar is gone once the game runs",
    await page.evaluate(() => document.getElementById("loading").style.display === "none"));
  await pause(1500);
  // Headless Chromium lets sound play without a touch; a phone does not: suspend it as a
  // phone would, and the page's first-tap handler must bring it back.
  const before = await page.evaluate(async () => {
    const contexts = window.lifterAudioContexts || [];
    await Promise.all(contexts.map((c) => c.suspend()));
    return contexts.map((c) => c.state);
  });
  await tap(page, 195, 600);
  await pause(500);
  const after = await page.evaluate(() => (window.lifterAudioContexts || []).map((c) => c.state));
  check("sound is suspended until the first tap, then runs", before.length > 0 &&
    before.every((s) => s === "suspended") && after.every((s) => s === "running"),
    `before ${before}, after ${after}`);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  await touch("touchStart", [{ x: 100, y: 700 }, { x: 300, y: 700 }]);
  for (let i = 1; i <= 10; i++) await touch("touchMove", [{ x: 100 - 8 * i, y: 700 - 40 * i }, { x: 300 + 8 * i, y: 700 - 40 * i }]);
  await touch("touchEnd", []);
  await pause(300);
  const view = await page.evaluate(() => ({ scrollY: window.scrollY, scrollX: window.scrollX,
    scale: window.visualViewport.scale, top: document.scrollingElement.scrollTop }));
  check("a swipe and a pinch neither scroll nor zoom the page",
    view.scrollX === 0 && view.scrollY === 0 && view.scale === 1 && view.top === 0, JSON.stringify(view));
  const settings = JSON.parse(await readSave(page, "settings.txt") || "{}");
  check("the first run follows the browser's language (German)", settings._language === 4,
    `_language ${settings._language}`);
  await canvasShot(page, "portrait-390x844.png");
  await context.close();
}

/// The last attempt's outcome in the game's analytics, to say why a level was not won.
const outcome = (page) => page.evaluate(() => {
  try {
    const lines = new TextDecoder().decode(FS.readFile("/save/analytics.jsonl")).trim().split("\n");
    const last = lines.map((l) => JSON.parse(l)).filter((e) => /^level_(won|lost)$/.test(e.event)).pop();
    return last ? JSON.stringify(last) : "no attempt ended";
  } catch (e) {
    return "no analytics";
  }
});

/// Taps at `at` (CSS pixels) until the progress moves on, as a player's finger would: the
/// start screen, the timing bar and the tapping bar all take taps. Pictures of the start, the
/// lift (every 8 taps from the 48th) and the won level go to `${name}-*.png`.
async function playByTaps(page, at, name) {
  const cdp = await page.createCDPSession();
  const finger = [at];
  // The first run writes its progress in its first frame.
  await page.waitForFunction(() => FS.analyzePath("/save/perstData.txt").exists, { timeout: 10000 });
  const start = JSON.parse(await readSave(page, "perstData.txt"));
  await canvasShot(page, `${name}-start.png`);
  let won = false, taps = 0;
  const started = Date.now();
  while (!won && taps < 2000 && Date.now() - started < 150000) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: finger });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    // Past the timing bar (some 40 taps in), where a picture's delay does no harm.
    if (++taps >= 48 && taps % 8 === 0) await canvasShot(page, `${name}-lifting-${taps}.png`);
    if (taps % 10 !== 0) continue;
    const now = JSON.parse(await readSave(page, "perstData.txt") || "{}");
    won = now._currentLevel !== start._currentLevel || now._currentArea !== start._currentArea;
  }
  if (won) {
    await pause(4000);  // the result screen comes in
    await canvasShot(page, `${name}-won.png`);
  }
  return { won, detail: `${taps} taps in ${Math.round((Date.now() - started) / 1000)} s; ${await outcome(page)}` };
}

// 3. A level played by taps is kept over a reload; hiding the tab pauses the game.
{
  // The software-drawn phone screen runs at some 20 frames a second here, and each injected
  // touch waits for the page's main thread, a frame: taps come every 5 or 6 frames. In real
  // time that is 0.3 s, and the timing bar has left its sweet spot before the first tap lands.
  // Fixed steps make a frame 1/60 s of game time, so the same taps are as quick as a player's.
  const { context, page } = await open({ width: 390, height: 844, scale: 2, mobile: true, args: "--fixed-step" });
  const { won, detail } = await playByTaps(page, { x: 195, y: 500 }, "portrait");
  check("a level is won by taps (390x844)", won, detail);
  // The input type as the game's analytics saw it change (the settings file keeps it only
  // when the settings are saved).
  const inputType = (await readSave(page, "analytics.jsonl") || "").trim().split("\n")
    .map((l) => JSON.parse(l)).filter((e) => e.setting === "CurrentInputType").map((e) => e.to);
  check("a player who taps is taken for a touch screen's (its hints and controls)",
    inputType.length > 0 && inputType.every((t) => t === "Touchscreen"), `input types ${inputType}`);
  const platforms = (await readSave(page, "analytics.jsonl") || "").trim().split("\n")
    .map((l) => JSON.parse(l)).filter((e) => e.event === "run_start").map((e) => e.platform);
  check("the game knows it runs in a browser", platforms.length > 0 &&
    platforms.every((p) => p === "WebGLPlayer"), `platforms ${platforms}`);
  // The won level's save began the page's store in the frame that wrote it; wait for it.
  await page.waitForFunction(() => window.lifterStoredAt && !window.lifterStoring, { timeout: 10000 })
    .catch(() => {});
  const saved = await readSave(page, "perstData.txt");
  await page.reload();
  await page.waitForFunction(() => window.lifterStarted, { timeout: 120000 });
  const reloaded = await readSave(page, "perstData.txt");
  check("the progress is kept over a reload", won && reloaded === saved && reloaded !== null,
    reloaded ? reloaded.slice(0, 60) : "no file");
  await context.close();
}
{
  const { context, page } = await open({ width: 844, height: 390, scale: 2, mobile: true });
  await pause(2000);
  const a = await canvasShot(page, "landscape-844x390.png");
  await pause(700);
  const b = await page.screenshot({ encoding: "base64" });
  const running = await compare(page, a, b);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await frames(page);
  await pause(300);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await pause(2500);
  const c = await canvasShot(page, "landscape-after-hidden.png");
  await pause(700);
  const d = await page.screenshot({ encoding: "base64" });
  const paused = await compare(page, c, d);
  const changed = await compare(page, b, c);
  check("hiding the tab pauses the game (a still pause screen over a moving scene)",
    running.differing > 0 && paused.differing === 0 && changed.differing > 0,
    `moving ${running.differing}, paused ${paused.differing}, pause screen ${changed.differing} px`);
  await context.close();
}

// A phone held sideways and the smallest screen, played by touch as well.
for (const [name, size, at] of [["landscape", { width: 844, height: 390, scale: 2 }, { x: 422, y: 250 }],
  ["small", { width: 320, height: 240, scale: 1 }, { x: 160, y: 150 }]]) {
  const { context, page } = await open({ ...size, mobile: true, args: "--fixed-step" });
  const { won, detail } = await playByTaps(page, at, name);
  check(`a level is won by taps (${size.width}x${size.height})`, won, detail);
  await context.close();
}

// 4. Frames per second at a desktop's and a phone's size (the browser's own frame pacing).
for (const [name, size] of [["1280x720", { width: 1280, height: 720 }], ["390x844", { width: 390, height: 844, scale: 1, mobile: true }]]) {
  const { context, page } = await open({ ...size, args: "--autoplay mixed --seed 3" });
  await pause(2000);
  const fps = await page.evaluate(() => new Promise((resolve) => {
    let count = 0;
    const first = performance.now();
    const step = () => {
      count++;
      if (performance.now() - first < 5000) requestAnimationFrame(step);
      else resolve((count * 1000) / (performance.now() - first));
    };
    requestAnimationFrame(step);
  }));
  console.log(`frames per second at ${name}: ${fps.toFixed(1)}`);
  await context.close();
}

// 5. The seeded bot run's frame time in the page (each turn of the browser's loop: the game's
// frame and its picture on the canvas) against the native headless build's, frames 61 to 900.
{
  const { context, page } = await open({ width: 1280, height: 720, frameTimes: true,
    args: "--autoplay win --seed 7 --language en --fixed-step --frames 900" });
  await page.waitForFunction(() => window.lifterRunEnded, { timeout: 300000 });
  const times = await page.evaluate(() => window.lifterFrameTimes.slice(60));
  const web = times.reduce((a, b) => a + b, 0) / times.length;
  const native = Number(process.env.LIFTER_NATIVE_FRAME_MS);
  console.log(`frame time of the seeded bot run at 1280x720: web ${web.toFixed(2)} ms, ` +
    `native ${native.toFixed(2)} ms, web/native ${(web / native).toFixed(2)} (${times.length} frames)`);
  await context.close();
}

await browser.close();
writeFileSync(`${shots}/results.txt`, results.join("\n") + "\n");
process.exit(failures === 0 ? 0 : 1);
