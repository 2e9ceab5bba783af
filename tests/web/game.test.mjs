// The game in headless Chromium, in the page's fixed-step mode: deal 1 solved through real
// touch events, the kept best value across a reload, mouse drags, two fingers, the back key,
// the sound switch and a hidden page. Where the desktop program is built, the same touches
// are replayed there and the two games must end in the same state.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { compareImages, frames, launch, openGame, play, state, until } from "./browser.mjs";
import { hiddenPage, mouseDrag, soundSwitch, squeeze, twoFingers } from "./checks.mjs";
import { assertLikeDesktop, board, haveDesktop, runDesktop, solution, solveActions, toPuzzleActions } from "./desktop.mjs";
import { puppeteerTab, waitStarted } from "./driver.mjs";

let env;
before(async () => { env = await launch(); });
after(async () => { await env?.close(); });

const W = 1080;
const H = 1920;

const toPuzzle = toPuzzleActions(W, H);

async function storage(page) {
  return page.evaluate(() => ({
    best: localStorage.getItem("LEVEL_HSCORE_KEY"),
    loop: localStorage.getItem("LOOP_HS_KEY"),
  }));
}

describe("deal 1 played to its solve with touches", { skip: !haveDesktop && "no desktop program for the solver" }, () => {
  test("result panel, best value and LOOP_HS kept across a reload, deal 1 again", async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await openGame(env, { context });
      const moves = solution(1);
      assert.ok(moves.length > 10, "the solver gave a solution");
      const actions = solveActions(moves, { width: W, height: H });
      const browserRun = await play(page, actions);
      const [start, end] = browserRun;

      assert.equal(start.scene, "puzzle");
      assert.ok(start.puzzle.Game_Started);
      const slides = moves.filter((m) => m.kind === "slide").length;
      assert.equal(end.puzzle.Move_Count, slides);
      assert.equal(end.puzzle.result_panel, true);
      assert.equal(end.puzzle.Game_State, 1000);
      assert.deepEqual(end.host, ["showFullScreenAd"]);
      assert.equal(end.LOOP_HS, 1);
      assert.ok(end.sounds.includes("level Complete.mp3"));
      assert.deepEqual(await storage(page), { best: String(end.LEVEL_HSCORE), loop: "1" });
      assert.equal(end.LEVEL_HSCORE, slides);
      // The page's player really started them (the state only says the game asked).
      const played = await page.evaluate(() => window.rowshift.audio.played);
      assert.ok(played.includes("Pimple Burst.mp3") && played.includes("level Complete.mp3"), played.join());
      assert.ok(page.lines.some((l) => l.text.includes("showInterstitial: no full-screen ad")));

      // The desktop program, given the same touches, ends in the same game and draws the same
      // frames: its software renderer and the browser's WebGL differ in filtering and rounding
      // at picture edges (and the snow's flakes blend a little differently), not in what is
      // where. A missing picture, a wrong blend or tint, or a picture out of place fails it.
      const desktop = runDesktop(actions);
      assert.deepEqual(board(start), board(desktop[0]));
      assert.deepEqual(board(end), board(desktop[1]));
      for (const name of ["menu", "playing", "result"]) {
        assertLikeDesktop(`screenshot ${name}`, await compareImages(env.browser, browserRun.shots[name], desktop.shots[name]), [W, H]);
      }

      // A reload is a new process: the stored values are read back, and the first deal of a
      // process is deal 1 again.
      await page.reload();
      await waitStarted(page);
      const again = await state(page);
      assert.equal(again.LOOP_HS, 1);
      assert.equal(again.LEVEL_HSCORE, slides);
      const [fresh] = await play(page, [...toPuzzle, ["state"]]);
      assert.deepEqual(fresh.puzzle.Slot_Order, start.puzzle.Slot_Order);
      assert.equal(fresh.puzzle.Best_Label, String(slides));
      await page.close();
    } finally {
      await context.close();
    }
  });
});

describe("touch and mouse", () => {
  test("a mouse drag slides a ball as a finger does", async () => {
    const page = await openGame(env);
    await mouseDrag(puppeteerTab(page));
    await page.close();
  });

  // (A cancelled touch is not played here: the DevTools protocol's touchCancel was lost in one
  // run of three on a loaded machine, and a flaky test is worse than none.)
  test("two fingers behave as on the desktop", async () => {
    const page = await openGame(env);
    await twoFingers(puppeteerTab(page));
    await page.close();
  });
});

describe("keys, sound and the page's visibility", () => {
  test("the back key leaves the puzzle for the menu, and on the menu goes back a page", async () => {
    const page = await openGame(env);
    await play(page, toPuzzle);
    await page.keyboard.press("Backspace");
    let s = await until(page, (x) => x.scene === "menu", 120, 5);
    assert.equal(s.scene, "menu");
    await frames(page, 60);
    const before = page.url();
    const navigation = page.waitForNavigation({ timeout: 20000 });
    await page.keyboard.press("Escape");
    await navigation;
    // The page was opened from about:blank: the browser's back goes there.
    assert.notEqual(page.url(), before);
    assert.ok(page.lines.some((l) => l.text.includes("BackButtonClicked: back to the previous page")));
    await page.close();
  });

  test("the sound switch pauses and resumes the music in the page's player", async () => {
    const page = await openGame(env);
    await soundSwitch(puppeteerTab(page));
    await page.close();
  });

  test("the host's squeeze frees a strip at the bottom, and the next scene keeps it", async () => {
    const page = await openGame(env);
    await squeeze(puppeteerTab(page));
    await page.close();
  });

  test("a hidden page pauses the music and stops the clock", async () => {
    const page = await openGame(env);
    await hiddenPage(puppeteerTab(page));
    await page.close();
  });
});
