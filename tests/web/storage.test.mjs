// The page's store when the browser's localStorage is full: a solve's flush is stored whole or
// not at all, and the game plays on with what it has.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launch, openGame, play, state } from "./browser.mjs";
import { haveDesktop, solution, solveActions } from "./desktop.mjs";
import { waitStarted } from "./driver.mjs";

let env;
before(async () => { env = await launch(); });
after(async () => { await env?.close(); });

/// Fills the page's localStorage until it refuses, then gives back `room` characters: enough
/// for a best value to be replaced by a longer one, not for a new key.
async function fillStorage(page, room) {
  return page.evaluate((slack) => {
    const fits = (key, text) => {
      try {
        localStorage.setItem(key, text);
        return true;
      } catch {
        return false;
      }
    };
    let n = 0;
    for (let size = 1 << 20; size >= 1; size >>= 1) {
      while (fits(`fill${n}`, "x".repeat(size))) ++n;
    }
    // The last item shrunk by `slack`: the store is that far from full.
    const last = `fill${n - 1}`;
    const text = localStorage.getItem(last);
    localStorage.setItem(last, text.slice(0, Math.max(0, text.length - slack)));
    return fits("probe-new-key", "1");
  }, room);
}

const stored = (page) => page.evaluate(() => ({
  best: localStorage.getItem("LEVEL_HSCORE_KEY"),
  loop: localStorage.getItem("LOOP_HS_KEY"),
}));

test("a first solve on a full store keeps the store as it was", { skip: !haveDesktop && "no desktop program for the solver" }, async () => {
  const context = await env.browser.createBrowserContext();
  try {
    // A player whose unsolved games went to 120 moves: the store holds only that.
    const page = await openGame(env, {
      context,
      prepare: (p) => p.evaluateOnNewDocument(() => {
        if (localStorage.getItem("LEVEL_HSCORE_KEY") === null) localStorage.setItem("LEVEL_HSCORE_KEY", "120");
      }),
    });
    assert.equal((await state(page)).LEVEL_HSCORE, 120);
    assert.equal(await fillStorage(page, 4), false, "a new key no longer fits");

    const moves = solution(1);
    const slides = moves.filter((m) => m.kind === "slide").length;
    assert.ok(slides < 120);
    const runs = await play(page, solveActions(moves).filter((a) => a[0] !== "screenshot"));
    const end = runs[runs.length - 1];
    assert.equal(end.puzzle.result_panel, true);
    // The game plays on with the solve's values...
    assert.equal(end.LEVEL_HSCORE, slides);
    assert.equal(end.LOOP_HS, 1);
    assert.equal(end.puzzle.Best_Label, String(slides));
    // ...and the store holds the pair it held before, not the new best without its LOOP_HS.
    assert.deepEqual(await stored(page), { best: "120", loop: null });
    const refused = page.lines.filter((l) => l.text.includes("localStorage refused"));
    assert.equal(refused.length, 1, JSON.stringify(refused));
    assert.equal(refused[0].type, "warn");
    assert.match(refused[0].text, /LOOP_HS_KEY/);
    assert.deepEqual(page.lines.filter((l) => l.type === "pageerror"), []);

    // A reload reads a pair some run of the game made.
    await page.reload();
    await waitStarted(page);
    const again = await state(page);
    assert.equal(again.LEVEL_HSCORE, 120);
    assert.equal(again.LOOP_HS, 0);
    await page.close();
  } finally {
    await context.close();
  }
});
