// Keyboard play in headless Chromium, through real keyboard events: deal 1 solved from the
// keyboard alone, what the polite live region says (a focus move, a refused move, a slide, a
// shift, the solve), the page's name and landmarks, and nothing said after touch play.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { frames, launch, openGame, play, state } from "./browser.mjs";
import { haveDesktop, solution, toPuzzleActions } from "./desktop.mjs";

let env;
before(async () => { env = await launch(); });
after(async () => { await env?.close(); });

const spoken = (page) => page.evaluate(() => document.getElementById("announce").textContent.trim());

/// Presses a key by the game's name ("Left", "Shift+Right", "Enter", "L") as a keyboard does.
async function press(page, name) {
  const shift = name.startsWith("Shift+");
  const key = shift ? name.slice(6) : name;
  const browserKey = { Left: "ArrowLeft", Right: "ArrowRight", Up: "ArrowUp", Down: "ArrowDown", Space: " " }[key] ?? key;
  if (shift) await page.keyboard.down("Shift");
  await page.keyboard.press(browserKey);
  if (shift) await page.keyboard.up("Shift");
}

/// The ring walked from (row, position) to a move's slot, then the move: the key names.
function keysFor(move, ring) {
  const row = move.kind === "slide" ? move.row : 3;
  const position = move.kind === "slide" ? move.pos : move.side === "L" ? 0 : 6;
  const keys = [];
  for (; ring.row < row; ++ring.row) keys.push("Down");
  for (; ring.row > row; --ring.row) keys.push("Up");
  for (; ring.position < position; ++ring.position) keys.push("Right");
  for (; ring.position > position; --ring.position) keys.push("Left");
  if (move.kind === "slide") {
    keys.push(move.dir < 0 ? "Shift+Left" : "Shift+Right");
    ring.position += move.dir < 0 ? -1 : 1;
  } else {
    keys.push(move.dir === "up" ? "Shift+Up" : "Shift+Down");
  }
  return keys;
}

describe("keyboard play", () => {
  test("the page has a name, landmarks, a description and a polite live region", async () => {
    const page = await openGame(env);
    const page_ = await page.evaluate(() => ({
      title: document.title,
      banner: document.querySelector("header h1")?.textContent,
      main: document.querySelectorAll("main").length,
      live: document.getElementById("announce").getAttribute("aria-live"),
      described: document.getElementById(document.getElementById("canvas").getAttribute("aria-describedby"))?.textContent ?? "",
      role: document.getElementById("canvas").getAttribute("role"),
    }));
    assert.equal(page_.title, "Rowshift: a sliding-ball puzzle");
    assert.equal(page_.banner, "Rowshift");
    assert.equal(page_.main, 1);
    assert.equal(page_.live, "polite");
    assert.equal(page_.role, "application");
    for (const word of ["red heart", "green leaf", "blue drop", "yellow star", "pink flower", "Shift"]) {
      assert.ok(page_.described.includes(word), `the description names ${word}`);
    }
    await page.close();
  });

  test("deal 1 solved from the keyboard alone, said in the live region", { skip: !haveDesktop && "no desktop program for the solver" }, async () => {
    const context = await env.browser.createBrowserContext();
    try {
      const page = await openGame(env, { context });
      const moves = solution(1);
      const slides = moves.filter((m) => m.kind === "slide").length;
      await frames(page, 120);
      await press(page, "Enter");
      await frames(page, 60);
      assert.equal((await state(page)).scene, "puzzle");
      await press(page, "Enter");
      await frames(page, 3);
      const started = await state(page);
      assert.equal(started.puzzle.Game_Started, 1);
      assert.equal(started.focus, 17);
      assert.match(await spoken(page), /^Game started\. Row 3, position 3: (red heart|green leaf|blue drop|yellow star|pink flower)\.$/);

      // A focus move and a refused move: a ball of the full board has no empty neighbour.
      await press(page, "Right");
      await frames(page, 1);
      assert.equal((await state(page)).focus, 18);
      assert.match(await spoken(page), /^Row 3, position 4: [a-z]+ [a-z]+\.$/);
      await press(page, "Shift+Right");
      await frames(page, 3);
      assert.equal(await spoken(page), "No move right: row 3, position 5 is full.");
      assert.equal((await state(page)).puzzle.Move_Count, 0);

      const ring = { row: 3, position: 4 };
      const said = [];
      let made = 0;
      for (const move of moves) {
        for (const name of keysFor(move, ring)) await press(page, name);
        await frames(page, 14);
        said.push(await spoken(page));
        made += move.kind === "slide" ? 1 : 0;
        if (said.length === 1) assert.equal((await state(page)).puzzle.Move_Count, made);
      }
      const first = moves[0];
      assert.equal(first.kind, "slide", "deal 1's solution starts with a slide");
      assert.match(said[0], new RegExp(`slid ${first.dir < 0 ? "left" : "right"} to row ${first.row}, .*\\. 1 move\\.$`));
      const shiftAt = moves.findIndex((m) => m.kind === "shift");
      const shift = moves[shiftAt];
      assert.match(said[shiftAt], new RegExp(`The ${shift.side === "L" ? "left" : "right"} parking column shifted ${shift.dir}\\. \\d+ moves?\\.$`));

      await frames(page, 150);
      const end = await state(page);
      assert.equal(end.puzzle.result_panel, true);
      assert.equal(end.puzzle.Game_State, 1000);
      assert.equal(end.puzzle.Move_Count, slides);
      // The best a touch solve of the same moves leaves (game.test.mjs): one move a slide.
      assert.equal(end.puzzle.Best_Label, String(slides));
      assert.equal(end.focus, null);
      assert.equal(await spoken(page), `Solved in ${slides} moves, time ${end.puzzle.Time_Label}. Best ${slides}.`);

      // Enter on the result panel plays again.
      await press(page, "Enter");
      await frames(page, 30);
      const again = await state(page);
      assert.equal(again.scene, "puzzle");
      assert.equal(again.puzzle.result_panel, false);
      assert.deepEqual(page.lines.filter((l) => l.type === "pageerror" || l.type === "error"), []);
      await page.close();
    } finally {
      await context.close();
    }
  });

  test("touch play shows no ring and says nothing; a key after a touch shows the ring again", async () => {
    const page = await openGame(env);
    await play(page, toPuzzleActions(1080, 1920));
    let s = await state(page);
    assert.equal(s.puzzle.Game_Started, 1);
    assert.equal(s.focus, null);
    assert.equal(await spoken(page), "");
    await press(page, "Up");
    await frames(page, 1);
    assert.equal((await state(page)).focus, 17);
    await play(page, [["down", 540, 100, 0], ["frames", 1], ["up", 540, 100, 0], ["frames", 1]]);
    s = await state(page);
    assert.equal(s.focus, null);
    await page.close();
  });
});
