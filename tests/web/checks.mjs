// Checks of the game in a page that any engine's tab can run (driver.mjs): the same for
// Chromium's tests and the other engines'. Each starts from a page that has just started.
import assert from "node:assert/strict";
import { board, haveDesktop, runDesktop, surfacePoint, toPuzzleActions } from "./desktop.mjs";
import { pageHidden, play, stepFrames } from "./driver.mjs";

const W = 1080;
const H = 1920;
const at = (x, y, dx = 0, dy = 0) => surfacePoint(W, H, x, y, dx, dy);
const now = (tab) => tab.evaluate(() => [window.rowshift.state(), window.rowshift.audio.musicState()]);

/// Row 1's ball at position 1 dragged left into the empty parking slot with the mouse.
export async function mouseDrag(tab) {
  await play(tab, toPuzzleActions(W, H));
  const [before] = await now(tab);
  assert.equal(before.puzzle.Slot_Empty[0], true, "row 1's left parking slot starts empty");
  const box = await tab.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, k: r.width / 1080 };
  });
  const css = ([x, y]) => [box.left + x * box.k, box.top + y * box.k];
  await tab.mouse("down", ...css(at(184, 600)));
  await stepFrames(tab, 1);
  await tab.mouse("move", ...css(at(184, 600, -60, 0)));
  await stepFrames(tab, 2);
  await tab.mouse("up", ...css(at(184, 600, -60, 0)));
  await stepFrames(tab, 15);
  const [after] = await now(tab);
  assert.equal(after.puzzle.Move_Count, 1);
  assert.equal(after.puzzle.Slot_Empty[0], false);
  assert.equal(after.puzzle.Slot_Empty[1], true);
}

/// The first finger rests on row 1's ball at position 1; a second finger swipes left
/// elsewhere: the first finger's ball moves. Lifting the second clears the selection, so the
/// first finger's later drag does nothing. The desktop, given the same touches, agrees.
export async function twoFingers(tab) {
  const actions = [
    ...toPuzzleActions(W, H),
    ["down", ...at(184, 600), 0], ["frames", 1],
    ["down", ...at(584, 400), 1], ["frames", 1], ["state"],
    ["move", ...at(584, 400, -60, 0), 1], ["frames", 12], ["state"],
    ["up", ...at(584, 400, -60, 0), 1], ["frames", 1], ["state"],
    ["move", ...at(184, 600, 60, 0), 0], ["frames", 12], ["up", ...at(184, 600, 60, 0), 0],
    ["frames", 30], ["state"],
  ];
  const states = await play(tab, actions);
  assert.equal(states[0].puzzle.Touched_Slot, 1);
  assert.equal(states[1].puzzle.Move_Count, 1);
  assert.equal(states[2].puzzle.Swipe_Armed, false);
  assert.equal(states[3].puzzle.Move_Count, 1);
  if (haveDesktop) assert.deepEqual(states.map(board), runDesktop(actions).map(board));
}

/// The menu's sound switch pauses and resumes the music in the page's player, as on the desktop.
export async function soundSwitch(tab) {
  const sound = at(484, 60);
  const actions = [["frames", 180], ["state"], ["down", ...sound, 0], ["frames", 1], ["up", ...sound, 0],
    ["frames", 30], ["state"], ["down", ...sound, 0], ["frames", 1], ["up", ...sound, 0], ["frames", 30], ["state"]];
  const [on, off, back] = await play(tab, actions);
  assert.equal(on.MUSIC, 1);
  assert.equal(off.MUSIC, 0);
  assert.equal(off.music, "paused");
  assert.equal(off.menu.sound_picture, "sound_off.png");
  assert.equal(back.MUSIC, 1);
  assert.equal(back.music, "playing");
  if (haveDesktop) {
    const desktop = runDesktop(actions);
    assert.deepEqual([on, off, back].map((s) => [s.MUSIC, s.music, s.menu.sound_picture]),
      desktop.map((s) => [s.MUSIC, s.music, s.menu.sound_picture]));
  }
}

/// The host's squeeze frees a strip at the bottom, and the next scene keeps it.
export async function squeeze(tab) {
  await stepFrames(tab, 120);
  // 192 of the surface's 1920 pixels: a factor of 0.9, run as a 0.5 s scale.
  await tab.evaluate(() => window.rowshift.scaleView(192));
  await stepFrames(tab, 40);
  const [squeezed] = await now(tab);
  assert.ok(Math.abs(squeezed.View_Factor - 0.9) < 1e-6, String(squeezed.View_Factor));
  const [next] = await play(tab, [["down", ...at(384, 400 * 0.9 + 1024 * 0.1), 0], ["frames", 1],
    ["up", ...at(384, 400 * 0.9 + 1024 * 0.1), 0], ["frames", 60], ["state"]]);
  assert.equal(next.scene, "puzzle");
  assert.ok(Math.abs(next.View_Factor - 0.9) < 1e-6);
  // The strip is the clear colour, the picture above it is not.
  const rows = await tab.evaluate(() => {
    const c = document.getElementById("canvas");
    const copy = new OffscreenCanvas(c.width, c.height);
    const g = copy.getContext("2d");
    g.drawImage(c, 0, 0);
    const spread = (y) => {
      const d = g.getImageData(0, y, c.width, 1).data;
      let lo = 255;
      let hi = 0;
      for (let i = 0; i < d.length; i += 4) { lo = Math.min(lo, d[i] + d[i + 1] + d[i + 2]); hi = Math.max(hi, d[i] + d[i + 1] + d[i + 2]); }
      return hi - lo;
    };
    return { strip: spread(c.height - 96), picture: spread(c.height - 400) };
  });
  assert.equal(rows.strip, 0, "one colour across the free strip");
  assert.ok(rows.picture > 0);
}

/// A hidden page pauses the music and stops the clock; shown again, both go on.
export async function hiddenPage(tab) {
  await play(tab, [...toPuzzleActions(W, H), ["frames", 130]]);
  const [running, playing] = await now(tab);
  assert.ok(running.puzzle.Elapsed_Seconds >= 2);
  assert.equal(playing, "playing");

  await tab.evaluate(pageHidden, true);
  await stepFrames(tab, 300);
  const [hidden, paused] = await now(tab);
  assert.equal(hidden.music, "paused");
  assert.equal(paused, "paused");
  assert.equal(hidden.puzzle.Elapsed_Seconds, running.puzzle.Elapsed_Seconds);

  await tab.evaluate(pageHidden, false);
  await stepFrames(tab, 130);
  const [shown, again] = await now(tab);
  assert.equal(shown.music, "playing");
  assert.equal(again, "playing");
  assert.ok(shown.puzzle.Elapsed_Seconds > running.puzzle.Elapsed_Seconds);
}
