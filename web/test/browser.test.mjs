// The web game in Debian's Chromium, set up as a phone: taps through the menus by the
// objects' names (the page's spGame.rects()), plays Shooting level 1 with two fingers,
// keeps progress across a reload and a closed tab, pauses when hidden or upright, and
// keeps its controls inside the safe area; a run recorded in the page replays in the
// headless runner with the same hashes.
// Every wait is on the page's own state; budgets are reported, frame times only shown.
//   node --test web/test/browser.test.mjs   (build/web must be built: ./x web)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "../tools/serve.mjs";

const source = join(dirname(fileURLToPath(import.meta.url)), "../..");
const root = join(source, "build/web");
// The headless runner of the web build (the same code and maths library as the page,
// under node) and the navigation meshes it reads; tests/web.cmake passes both.
const webRunner = process.env.SP_WEB_SIM || join(source, "build/web-build/app/strikepoint-sim.js");
const navDir = process.env.SP_NAV_DIR || join(source, "build/dev/data/nav");
const kPhone = { deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const kLandscape = { width: 915, height: 412 }, kPortrait = { width: 412, height: 915 };
const kBudget = { downloadGzipBytes: 4 * 1024 * 1024, firstFrameMs: 1500 };

let server, browser, url;
const problems = [];  // page errors and console errors, from every page

before(async () => {
  server = await serve(root, { port: 0 });
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: process.env.SP_CHROMIUM || "/usr/bin/chromium",
                                    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
});
after(async () => {
  await browser?.close();
  server?.close();
  assert.deepEqual(problems, [], "no page or console error");
});

function watch(page) {
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(`console: ${m.text()}`);
  });
  return page;
}

async function open(context) {
  const page = watch(await context.newPage());
  await page.goto(url);
  await page.waitForFunction(() => window.spGame?.ready || window.spGame?.failure);
  assert.equal(await page.evaluate(() => spGame.failure), null);
  return page;
}
// The start-up overlay covers the menu (and takes its presses) until it has gone.
async function menuReady(page) {
  await page.waitForFunction(() => {
    const paths = Object.keys(spGame.rects());
    return paths.length > 0 && !paths.some((p) => p.startsWith("LoadingBeforeMenu"));
  });
}

// The rectangle (CSS pixels) of the shown object whose path is or ends with `name`, once
// it has held still for a frame (a screen sliding or fading in is not tapped mid-way)
// and, with `pressable`, once a tap at its middle would press it.
async function rectOf(page, name, { pressable = false } = {}) {
  const handle = await page.waitForFunction(([n, wantPressable]) => {
    const rects = spGame.rects();
    const path = Object.keys(rects).find((p) => p === n || p.endsWith("/" + n));
    const r = path && rects[path];
    const seen = r ? `${path} ${r.x} ${r.y} ${r.w} ${r.h} ${r.alpha}` : null;
    const still = seen !== null && window.spLastSeen?.[n] === seen;
    (window.spLastSeen ??= {})[n] = seen;
    return still && r.w > 0 && (!wantPressable || r.pressable) ? r : null;
  }, [name, pressable]);
  return handle.jsonValue();
}
const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

async function tap(page, name) {
  const c = centre(await rectOf(page, name, { pressable: true }));
  await page.touchscreen.tap(c.x, c.y);
}
async function shown(page, name) {
  return page.evaluate((n) => Object.keys(spGame.rects()).some((p) => p === n || p.endsWith("/" + n)), name);
}
const stored = (page, key) => page.evaluate((k) => localStorage.getItem("strikepoint/" + k), key);
const gameTime = (page) => page.evaluate(() => spGame.time());
// Resolves after the page has drawn `n` more frames.
const frames = (page, n) => page.evaluate((count) => new Promise((done) => {
  const step = () => (--count <= 0 ? done() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);
async function waitGameTime(page, seconds) {
  const until = (await gameTime(page)) + seconds;
  await page.waitForFunction((t) => spGame.time() >= t, until);
}

// Several fingers at once, through the browser's own touch events.
async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  const down = new Map();
  const send = (type) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: [...down.entries()].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 })),
  });
  return {
    async press(id, at) { down.set(id, at); await send("touchStart"); },
    async move(id, at) { down.set(id, at); await send("touchMove"); },
    async lift(id) {
      const last = down.get(id);
      down.delete(id);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints:
        [...down.entries()].map(([i, p]) => ({ id: i, x: p.x, y: p.y })).concat(down.size ? [] : []) });
      return last;
    },
  };
}

// From the main menu: the day's reward taken, Shooting level 1 chosen, on to the weapons.
async function toWeaponPanel(page) {
  for (const name of ["dayRewardButton0", "okayButton", "playButton", "levelSelectionButtons0", "nextButton"])
    await tap(page, name);
}

async function throughAd(page) {
  // The weapon panel's interstitial: closed by its own button, as a player would.
  await tap(page, "ads/close");
  await page.waitForFunction(() => !Object.keys(spGame.rects()).includes("ads/close"));
}

describe("the web game on a phone", () => {
  test("landscape: menus, daily reward, a level with two fingers, progress kept", async (t) => {
    const context = await browser.newContext({ viewport: kLandscape, ...kPhone });
    let gzipBytes = 0;
    const downloads = [];
    context.on("response", async (r) => {
      const body = await r.body().catch(() => null);
      if (body) downloads.push(r.url());
      if (body) gzipBytes += gzipSync(body).length;
    });
    const page = await open(context);
    const firstFrameMs = await page.evaluate(() => spGame.firstFrameMs);
    await frames(page, 2);
    t.diagnostic(`first frame ${firstFrameMs.toFixed(0)} ms (budget ${kBudget.firstFrameMs} ms)`);
    t.diagnostic(`downloaded ${(gzipBytes / 1048576).toFixed(2)} MB gzipped in ${downloads.length} files ` +
                 `(budget ${kBudget.downloadGzipBytes / 1048576} MB)`);
    assert.ok(gzipBytes <= kBudget.downloadGzipBytes, `the page downloads ${gzipBytes} bytes gzipped`);
    assert.ok(firstFrameMs <= kBudget.firstFrameMs, `first frame after ${firstFrameMs} ms`);

    await menuReady(page);
    const coinsBefore = Number((await stored(page, "PlayerCoins") ?? "i:0").slice(2));
    await tap(page, "dayRewardButton0");
    await page.waitForFunction((c) => Number((localStorage.getItem("strikepoint/PlayerCoins") ?? "i:0").slice(2)) > c,
                               coinsBefore);
    await tap(page, "okayButton");
    await tap(page, "playButton");
    await tap(page, "levelSelectionButtons0");
    await tap(page, "nextButton");
    await tap(page, "gunSelectionPanel/playButton");
    await throughAd(page);
    const stick = centre(await rectOf(page, "MoveStick"));
    const fire = centre(await rectOf(page, "Fire"));
    await waitGameTime(page, 0.5);

    // Two fingers: the stick pushed forward while the other holds fire.
    const hand = await fingers(page);
    const t0 = await gameTime(page);
    await hand.press(1, stick);
    await hand.press(2, fire);
    await hand.move(1, { x: stick.x, y: stick.y - 40 });
    await waitGameTime(page, 1.5);
    await hand.lift(2);
    await hand.lift(1);
    assert.ok((await gameTime(page)) > t0);
    assert.ok(await shown(page, "enemiesLeftText"), "the level's counter is shown");

    // The level is drawn: a sky and ground of many colours, not one flat fill.
    const shot = await page.screenshot();
    const colours = await page.evaluate(async (b64) => {
      const img = await createImageBitmap(await (await fetch("data:image/png;base64," + b64)).blob());
      const c = new OffscreenCanvas(img.width, img.height).getContext("2d");
      c.drawImage(img, 0, 0);
      const d = c.getImageData(0, 0, img.width, img.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4));
      return seen.size;
    }, shot.toString("base64"));
    assert.ok(colours > 20, `the level shows ${colours} colours`);

    // The phone's back gesture pauses the level.
    await page.goBack();
    await page.waitForFunction(() => Object.keys(spGame.rects()).some((p) => /pause/i.test(p)));

    // Hidden: the game's time stops; shown again, it goes on.
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const hiddenAt = await gameTime(page);
    await frames(page, 30);
    assert.equal(await gameTime(page), hiddenAt, "no game time passes while hidden");
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    });

    // Turned upright, the player is asked to turn the phone and the game waits.
    await page.setViewportSize(kPortrait);
    await page.waitForFunction(() => spGame.paused && document.getElementById("turn").classList.contains("shown"));
    await page.setViewportSize(kLandscape);
    await page.waitForFunction(() => !spGame.paused);

    // Frame times in software WebGL: a regression guard, not a phone's figure.
    const ms = await page.evaluate(() => new Promise((done) => {
      const times = [];
      let last = performance.now();
      const step = (now) => {
        times.push(now - last);
        last = now;
        if (times.length < 120) requestAnimationFrame(step); else done(times.sort((a, b) => a - b));
      };
      requestAnimationFrame(step);
    }));
    t.diagnostic(`frames in headless Chromium: median ${ms[60].toFixed(1)} ms, p99 ${ms[118].toFixed(1)} ms`);

    // A reload finds the progress.
    const coins = await stored(page, "PlayerCoins");
    await page.reload();
    await page.waitForFunction(() => spGame.ready);
    assert.equal(await stored(page, "PlayerCoins"), coins);
    await frames(page, 5);
    await context.close();
  });

  test("a purchase survives the tab closed right after it", async () => {
    const context = await browser.newContext({ viewport: kLandscape, ...kPhone });
    await context.addInitScript(() => {
      if (!sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("strikepoint/PlayerCoins", "i:5000");
      }
    });
    const page = await open(context);
    await menuReady(page);
    await toWeaponPanel(page);
    await tap(page, "gunSelection1");
    await tap(page, "buyButton");
    await page.waitForFunction(() => localStorage.getItem("strikepoint/smg") === "i:1");
    await page.close({ runBeforeUnload: false });
    const again = await open(context);
    assert.equal(await stored(again, "smg"), "i:1");
    assert.ok(Number((await stored(again, "PlayerCoins")).slice(2)) < 6000);
    await context.close();
  });

  test("a run recorded in the page replays in the headless runner, hash for hash", async () => {
    const context = await browser.newContext({ viewport: kLandscape, ...kPhone, acceptDownloads: true });
    const page = watch(await context.newPage());
    await page.goto(url + "?record=1&seed=41&date=2026-06-01");
    await page.waitForFunction(() => window.spGame?.ready || window.spGame?.failure);
    assert.equal(await page.evaluate(() => spGame.failure), null);
    await menuReady(page);
    // Into Shooting level 1 by taps; a few steps forward, firing, and a look around.
    await toWeaponPanel(page);
    await tap(page, "gunSelectionPanel/playButton");
    await throughAd(page);
    const stick = centre(await rectOf(page, "MoveStick"));
    const fire = centre(await rectOf(page, "Fire"));
    await waitGameTime(page, 0.3);
    const hand = await fingers(page);
    await hand.press(1, stick);
    await hand.move(1, { x: stick.x, y: stick.y - 40 });
    await hand.press(2, fire);
    await waitGameTime(page, 0.8);
    await hand.lift(2);
    await hand.lift(1);
    await page.keyboard.down("KeyA");
    await waitGameTime(page, 0.3);
    await page.keyboard.up("KeyA");
    // The back gesture pauses the level, which lets the pointer go for the page's link.
    await page.goBack();
    await page.waitForFunction(() => Object.keys(spGame.rects()).some((p) => /pause/i.test(p)));
    await frames(page, 10);

    // The player's way: the page's link saves the recording as a file.
    const text = await page.evaluate(() => spGame.recording());
    assert.match(text, /^strikepoint-replay 1\nversion .*\nplatform wasm32-emscripten\nseed 41\ndate 2026-06-01\n/);
    assert.match(text, /\nu \d+ press \d+ \S+ MainMenu:/, "the menu's taps are in the recording");
    const saving = page.waitForEvent("download");
    await page.click("#save-recording");
    const download = await saving;
    const dir = mkdtempSync(join(tmpdir(), "strikepoint-web-replay-"));
    try {
      const file = join(dir, "web.rec");
      await download.saveAs(file);
      const saved = readFileSync(file, "utf8");
      assert.ok(saved.startsWith(text.slice(0, text.indexOf("\ni "))), "the file is the page's recording");
      const want = [...saved.matchAll(/^h (\d+) ([0-9a-f]+)$/gm)].map((m) => `hash ${m[1]} ${m[2]}`);
      assert.ok(want.length >= 2, `the recording holds ${want.length} hashes`);
      const out = execFileSync(process.execPath, ["--no-experimental-fetch", webRunner, "--replay", file,
                                                  "--hash-every", "60"],
                               { encoding: "utf8", env: { ...process.env, SP_DATA_DIR: join(source, "data"),
                                                          SP_NAV_DIR: navDir } });
      assert.match(out, /replay: \d+ frames as recorded/);
      assert.deepEqual([...out.matchAll(/^hash \d+ [0-9a-f]+$/gm)].map((m) => m[0]), want);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    await context.close();
  });

  test("portrait: the phone is asked to turn, then the game plays inside the safe area", async () => {
    const context = await browser.newContext({ viewport: kPortrait, ...kPhone });
    const page = await open(context);
    await page.waitForFunction(() => spGame.paused && document.getElementById("turn").classList.contains("shown"));
    await page.setViewportSize(kLandscape);
    await page.waitForFunction(() => !spGame.paused);
    await waitGameTime(page, 0.5);

    // A notch on the left (the page's env(safe-area-inset-left)): the centred panel
    // moves right by half of it, in the game's own layout.
    const before = await rectOf(page, "RewardsPanel");
    await page.evaluate(() => { document.getElementById("safe").style.paddingLeft = "48px"; });
    await page.waitForFunction((x) => {
      const r = Object.entries(spGame.rects()).find(([p]) => p.endsWith("/RewardsPanel"))?.[1];
      return r && Math.abs(r.x - (x + 24)) < 0.5;
    }, before.x);
    await context.close();
  });
});
