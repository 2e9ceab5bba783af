// The page itself: what it does when things go wrong (a damaged stored value, an asset that
// does not load, no WebGL 2), that it works offline once visited, and what it lets the browser
// do over the game (no scrolling, zooming, selecting, long-press menu).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { frames, launch, openGame, play, state } from "./browser.mjs";
import { surfacePoint, toPuzzleActions } from "./desktop.mjs";
import { waitStarted } from "./driver.mjs";

let env;
before(async () => { env = await launch(); });
after(async () => { await env?.close(); });

const toPuzzle = toPuzzleActions(1080, 1920);
const mentioning = (page, text) => page.lines.filter((l) => l.text.includes(text));

describe("failures: one line, and the game goes on", () => {
  test("a damaged stored value reads as the default with one warning", async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await openGame(env, {
        context,
        prepare: (p) => p.evaluateOnNewDocument(() => {
          localStorage.setItem("LEVEL_HSCORE_KEY", "12 moves");
          localStorage.setItem("LOOP_HS_KEY", "1");
        }),
      });
      const s = await state(page);
      assert.equal(s.LEVEL_HSCORE, 0);
      assert.equal(s.LOOP_HS, 1, "the good value next to it is kept");
      const lines = mentioning(page, "LEVEL_HSCORE_KEY");
      assert.equal(lines.length, 1, JSON.stringify(page.lines));
      assert.equal(lines[0].type, "warn");
      const [game] = await play(page, [...toPuzzle, ["state"]]);
      assert.equal(game.scene, "puzzle");
      assert.ok(game.puzzle.Game_Started);
      await page.close();
    } finally {
      await context.close();
    }
  });

  // At 1080 x 1920 the game reads the 9:16 variant of the time frame.
  for (const asset of ["9x16/Time_Frame.png", "Pimple Burst.mp3", "Perfectly Together.otf"]) {
    test(`"${asset}" failing to load`, async () => {
      const page = await openGame(env, {
        prepare: async (p) => {
          await p.setRequestInterception(true);
          p.on("request", (r) => {
            if (decodeURIComponent(r.url()).endsWith(`/assets/${asset}`)) r.respond({ status: 404, body: "" });
            else r.continue();
          });
        },
      });
      // Play a move, so the sound and the picture and the text are all asked for.
      const from = surfacePoint(1080, 1920, 184, 600);
      const to = surfacePoint(1080, 1920, 184, 600, -60, 0);
      const [s] = await play(page, [...toPuzzle, ["down", ...from, 0], ["frames", 1], ["move", ...to, 0],
        ["frames", 2], ["up", ...to, 0], ["frames", 30], ["state"]]);
      assert.equal(s.scene, "puzzle");
      assert.equal(s.puzzle.Move_Count, 1);
      const lines = mentioning(page, asset);
      assert.equal(lines.length, 1, JSON.stringify(lines));
      assert.match(lines[0].text, /did not load \(HTTP 404\)/);
      assert.deepEqual(page.lines.filter((l) => l.type === "pageerror"), []);
      await page.close();
    });
  }

  test("no WebGL 2: a clear message instead of the game", async () => {
    const page = await env.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : get.call(this, kind, ...rest);
      };
    });
    await page.goto(`${env.base}?fixed`);
    await page.waitForSelector("#message:not([hidden])");
    const text = await page.$eval("#message", (m) => m.textContent);
    assert.match(text, /needs WebGL 2/);
    assert.equal(await page.$eval("#loading", (l) => l.hidden), true);
    await page.close();
  });
});

describe("the page", () => {
  test("a portrait column that does not scroll, zoom, select or open a menu", async () => {
    const page = await openGame(env);
    const look = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      const css = getComputedStyle(document.body);
      const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      const touchStart = new Event("touchstart", { bubbles: true, cancelable: true });
      return {
        rect: [r.left, r.top, r.width, r.height],
        surface: [c.width, c.height],
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight, innerWidth, innerHeight],
        touchAction: getComputedStyle(c).touchAction,
        select: css.userSelect || css.webkitUserSelect,
        overflow: css.overflow,
        menuRefused: !c.dispatchEvent(menu),
        touchRefused: !c.dispatchEvent(touchStart),
        viewport: document.querySelector("meta[name=viewport]").content,
        loading: document.getElementById("loading").hidden,
      };
    });
    assert.deepEqual(look.rect, [0, 0, 360, 640], "the whole of a phone's screen");
    assert.deepEqual(look.surface, [1080, 1920], "sharp at the pixel ratio");
    assert.equal(look.scroll[0], look.scroll[2]);
    assert.equal(look.scroll[1], look.scroll[3]);
    assert.equal(look.touchAction, "none");
    assert.equal(look.select, "none");
    assert.equal(look.overflow, "hidden");
    assert.ok(look.menuRefused && look.touchRefused);
    assert.match(look.viewport, /user-scalable=no/);
    assert.equal(look.loading, true, "the loading indicator is gone once the game runs");
    await page.close();

    // A desktop browser's landscape window: a centred 9:16 column.
    const wide = await openGame(env, { viewport: { width: 1280, height: 720, deviceScaleFactor: 1 } });
    const rect = await wide.$eval("#canvas", (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
    assert.deepEqual(rect, [(1280 - 405) / 2, 0, 405, 720]);
    const s = await state(wide);
    assert.deepEqual(s.visible, [576, 1024]);
    await wide.close();
  });

  test("the manifest, its icons and the offline worker let it start with no network", async () => {
    const page = await env.browser.newPage();
    const manifest = await (await page.goto(`${env.base}manifest.webmanifest`)).json();
    assert.equal(manifest.orientation, "portrait");
    for (const icon of manifest.icons) {
      const r = await page.goto(`${env.base}${icon.src}`);
      assert.equal(r.status(), 200, icon.src);
      assert.equal(r.headers()["content-type"], "image/png");
    }
    await page.close();

    const context = await env.browser.createBrowserContext();
    try {
      const online = await openGame(env, { context, query: "fixed&sw" });
      await online.evaluate(async () => { await navigator.serviceWorker.ready; });
      await online.waitForFunction("navigator.serviceWorker.controller !== null", { timeout: 60000 }).catch(async () => {
        await online.reload();
        await online.waitForFunction("navigator.serviceWorker.controller !== null", { timeout: 60000 });
      });
      await online.setOfflineMode(true);
      await online.reload();
      await waitStarted(online);
      await frames(online, 30);
      const s = await state(online);
      assert.equal(s.scene, "menu");
      assert.deepEqual(online.lines.filter((l) => l.text.includes("did not load")), []);
      await online.close();
    } finally {
      await context.close();
    }
  });
});
