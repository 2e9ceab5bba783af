// How the page loads on a phone: the title screen's files before the first frame and nothing
// else, the rest behind it in the screen's one picture set, a touch that waits for what it
// needs, the music's state when its file fails, and the manifest's icons.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { compareImages, frames, launch, openGame, play, site, state, until } from "./browser.mjs";
import { assertLikeDesktop, haveDesktop, runDesktop, surfacePoint, toPuzzleActions } from "./desktop.mjs";
import { waitStarted } from "./driver.mjs";

let env;
before(async () => { env = await launch(); });
after(async () => { await env?.close(); });

/// A phone of the 9:20 class: 390 x 844 CSS pixels at a pixel ratio of 3.
const tallPhone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const list = JSON.parse(readFileSync(path.join(site, "assets.json"), "utf8"));
const PAGE_FILES = ["/", "/style.css", "/page.js", "/rowshift.js", "/rowshift.wasm", "/assets.json"];
const assetName = (url) => {
  const p = decodeURIComponent(new URL(url).pathname);
  return p.startsWith("/assets/") ? p.slice("/assets/".length) : null;
};

/// Holds back every asset request for which `hold(name)` is true until release() is called;
/// `requests` lists every address asked for, in order.
async function holding(page, hold) {
  const held = [];
  const requests = [];
  let released = false;
  await page.setRequestInterception(true);
  page.on("request", (r) => {
    requests.push(r.url());
    const name = assetName(r.url());
    if (!released && name !== null && hold(name)) held.push(r);
    else r.continue();
  });
  return {
    requests,
    held,
    release() {
      released = true;
      for (const r of held.splice(0)) r.continue();
    },
  };
}

describe("a first visit", () => {
  test("at 390 x 844 fetches the title screen's files before its first frame and nothing else", async () => {
    const context = await env.browser.createBrowserContext();
    try {
      // Everything but the first stage waits: the page must still draw its first frame.
      const first = new Set(list.filter((a) => a.stage === "first").map((a) => a.name));
      let gate;
      const page = await openGame(env, {
        context,
        viewport: tallPhone,
        query: "fixed&staged",
        prepare: async (p) => {
          await p.setCacheEnabled(false);
          gate = await holding(p, (name) => !first.has(name));
          // Every fetch the page makes, with its time.
          await p.evaluateOnNewDocument(() => {
            const original = window.fetch;
            window.fetchLog = [];
            window.fetch = function (input, init) {
              window.fetchLog.push([new URL(input.url ?? input, location.href).pathname, performance.now()]);
              return original.call(this, input, init);
            };
          });
        },
      });
      assert.equal(await page.evaluate(() => window.rowshift.shape()), "9x20");
      const { fetched, asked } = await page.evaluate(() => {
        const t = window.rowshift.timing().firstFrameMs;
        return {
          // Fetched whole before the first frame, by the browser's own timing...
          fetched: performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"))
            .filter((e) => e.responseEnd <= t).map((e) => new URL(e.name).pathname),
          // ...and what the page asked for before it, done or not.
          asked: window.fetchLog.filter(([, at]) => at < t).map(([p]) => p),
        };
      });
      assert.deepEqual([...new Set(asked)].sort(), [...new Set(fetched.filter((p) => p !== "/" && p !== "/icon-192.png" && p !== "/style.css" && p !== "/page.js" && p !== "/rowshift.js"))].sort(),
        "nothing asked for before the first frame is still coming");
      const assetsFetched = fetched.filter((p) => p.startsWith("/assets/")).map((p) => decodeURIComponent(p.slice(8))).sort();
      // The title screen's pictures in the 9:20 variant, where there is one, else the base.
      const expected = [...first].filter((n) => n.startsWith("9x20/") || (!n.includes("/") && !first.has(`9x20/${n}`))).sort();
      assert.deepEqual(assetsFetched, expected);
      assert.ok(!assetsFetched.some((n) => n.startsWith("9x16/")));
      assert.deepEqual(fetched.filter((p) => !p.startsWith("/assets/") && p !== "/icon-192.png").sort(), [...PAGE_FILES].sort());
      assert.ok(gate.held.length > 0, "the rest was asked for behind the first frame");
      assert.equal(await page.$eval("#loading", (l) => l.hidden), true);

      // With the rest still held back, the title screen is the desktop's at that size.
      if (haveDesktop) {
        const [wait] = toPuzzleActions(1170, 2532);
        await frames(page, wait[1]);
        const shot = await page.screenshot({ type: "png" });
        const desktop = runDesktop([wait, ["screenshot", "menu"]], "1170x2532");
        const d = await compareImages(env.browser, shot, desktop.shots.menu);
        assertLikeDesktop("screenshot menu at 1170 x 2532, the rest held back", d, [1170, 2532]);
      }
      gate.release();
      await page.waitForFunction("window.rowshift.complete", { timeout: 60000 });
      assert.deepEqual(page.lines.filter((l) => l.type === "pageerror" || l.text.includes("did not load")), []);
      await page.close();
    } finally {
      await context.close();
    }
  });

  test("a touch on Play before the puzzle's pictures arrive starts the game once they have", async () => {
    const context = await env.browser.createBrowserContext();
    try {
      let gate;
      const page = await openGame(env, {
        context,
        query: "fixed&staged",
        prepare: async (p) => { gate = await holding(p, (name) => name.includes("PlayScreen_BG") || name.includes("Ball_")); },
      });
      const [wait, down, oneFrame, up] = toPuzzleActions(1080, 1920);
      await play(page, [wait, down, oneFrame, up, ["frames", 60]]);
      let s = await state(page);
      assert.equal(s.scene, "menu", "the touch waits");
      assert.equal(await page.$eval("#waiting", (w) => w.hidden), false, "with a small sign");
      assert.ok(gate.held.length > 0);

      gate.release();
      await page.waitForFunction("window.rowshift.complete", { timeout: 60000 });
      assert.equal(await page.$eval("#waiting", (w) => w.hidden), true);
      await until(page, (x) => x.scene === "puzzle", 300);
      // The pictures are the real ones: a slide is played as in any game.
      const [, , , , tapWait, tapDown, tapFrame, tapUp, settle] = toPuzzleActions(1080, 1920);
      const [started] = await play(page, [tapWait, tapDown, tapFrame, tapUp, settle, ["state"]]);
      assert.ok(started.puzzle.Game_Started);
      assert.deepEqual(page.lines.filter((l) => l.type === "pageerror" || l.text.includes("did not load")), []);
      await page.close();
    } finally {
      await context.close();
    }
  });

  // The one picture set of the screen's class, whatever else loads behind the first frame.
  for (const [viewport, mine, other] of [
    [tallPhone, "9x20", "9x16"],
    [{ width: 1080, height: 1920, deviceScaleFactor: 1 }, "9x16", "9x20"],
  ]) {
    test(`at ${viewport.width} x ${viewport.height} fetches the ${mine} pictures and none of ${other}`, async () => {
      const context = await env.browser.createBrowserContext();
      try {
        let gate;
        const page = await openGame(env, {
          context, viewport, query: "fixed&staged",
          prepare: async (p) => { gate = await holding(p, () => false); },
        });
        await page.waitForFunction("window.rowshift.complete", { timeout: 60000 });
        // The sounds too: every file the visit will fetch.
        await page.waitForFunction("window.rowshift.audio.music && window.rowshift.audio.music.buffer", { timeout: 60000 });
        const names = gate.requests.map(assetName).filter((n) => n !== null);
        assert.ok(names.some((n) => n.startsWith(`${mine}/`)));
        assert.deepEqual(names.filter((n) => n.startsWith(`${other}/`)), []);
        assert.equal(new Set(names).size, names.length, "each file once");
        await page.close();
      } finally {
        await context.close();
      }
    });
  }
});

test("a second visit, offline, starts from the worker's cache and loads the rest from it", async () => {
  const context = await env.browser.createBrowserContext();
  try {
    const page = await openGame(env, { context, query: "fixed&staged&sw" });
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    await page.reload();
    await page.waitForFunction("navigator.serviceWorker.controller !== null", { timeout: 60000 });
    await page.setOfflineMode(true);
    await page.reload();
    await waitStarted(page);
    await page.waitForFunction("window.rowshift.complete", { timeout: 60000 });
    const [s] = await play(page, [...toPuzzleActions(1080, 1920), ["state"]]);
    assert.equal(s.scene, "puzzle");
    assert.ok(s.puzzle.Game_Started);
    assert.deepEqual(page.lines.filter((l) => l.type === "pageerror" || l.text.includes("did not load")), []);
    await page.close();
  } finally {
    await context.close();
  }
});

describe("the music's file failing", () => {
  for (const [what, respond] of [
    ["refused by the server", { status: 404, body: "" }],
    ["damaged", { status: 200, contentType: "audio/mpeg", body: Buffer.from("not a sound at all, nothing to decode".repeat(50)) }],
  ]) {
    test(`BG.mp3 ${what}: the music is stopped, with one line`, async () => {
      const page = await openGame(env, {
        prepare: async (p) => {
          await p.setRequestInterception(true);
          p.on("request", (r) => {
            if (assetName(r.url()) === "BG.mp3") r.respond(respond);
            else r.continue();
          });
        },
      });
      const s = await until(page, (x) => x.music === "stopped", 600);
      assert.equal(s.MUSIC, 1, "the player's switch stays on");
      assert.equal(await page.evaluate(() => window.rowshift.audio.musicState()), "stopped");
      // Turning the sound off and on again does not make it play.
      const button = surfacePoint(1080, 1920, 484, 60);
      const toggle = [["down", ...button, 0], ["frames", 1], ["up", ...button, 0], ["frames", 10], ["state"]];
      const [off, on] = await play(page, [["frames", 150], ...toggle, ...toggle]);
      assert.deepEqual([off.MUSIC, off.music], [0, "stopped"]);
      assert.deepEqual([on.MUSIC, on.music], [1, "stopped"]);
      const lines = page.lines.filter((l) => l.text.includes("BG.mp3"));
      assert.equal(lines.length, 1, JSON.stringify(lines));
      assert.deepEqual(page.lines.filter((l) => l.type === "pageerror"), []);
      await page.close();
    });
  }
});

describe("the manifest's icons", () => {
  test("a plain icon for any use, and a maskable one drawn inside the safe zone", async () => {
    const page = await env.browser.newPage();
    try {
      const manifest = await (await page.goto(`${env.base}manifest.webmanifest`)).json();
      const icons = await page.evaluate(async (entries) => Promise.all(entries.map(async (icon) => {
        const bytes = new Uint8Array(await (await fetch(icon.src)).arrayBuffer());
        const img = new Image();
        img.src = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
        await img.decode();
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0);
        const { data } = g.getImageData(0, 0, img.width, img.height);
        // Opaque pixels outside the central circle of 80% of the width, and at its corners.
        const r = 0.4 * img.width;
        let outside = 0;
        let opaque = 0;
        for (let y = 0; y < img.height; ++y) {
          for (let x = 0; x < img.width; ++x) {
            const a = data[(y * img.width + x) * 4 + 3];
            if (a === 0) continue;
            ++opaque;
            if (Math.hypot(x + 0.5 - img.width / 2, y + 0.5 - img.height / 2) > r) ++outside;
          }
        }
        // The PNG header's bit depth.
        return { ...icon, size: `${img.width}x${img.height}`, depth: bytes[24], opaque, outside, pixels: img.width * img.height };
      })), manifest.icons);
      const purposes = icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
      assert.deepEqual(purposes, ["192x192 any", "512x512 any", "512x512 maskable"]);
      for (const icon of icons) {
        assert.equal(icon.size, icon.sizes, icon.src);
        assert.ok(icon.depth <= 8, `${icon.src}: ${icon.depth}-bit`);
      }
      const maskable = icons.find((i) => i.purpose === "maskable");
      assert.equal(maskable.outside, 0, "every opaque pixel inside the safe zone");
      assert.ok(maskable.opaque > maskable.pixels / 3, "and a picture there");
      for (const plain of icons.filter((i) => i.purpose === "any")) assert.equal(plain.opaque, plain.pixels, `${plain.src} fills its square`);
    } finally {
      await page.close();
    }
  });
});
