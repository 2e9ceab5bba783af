// The desktop program as the reference: its solver's solution of a deal, and its headless
// runs of the same touches (state lines and screenshots), for the browser tests to compare with.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { root } from "./browser.mjs";

export const desktopBinary = process.env.ROWSHIFT_BIN || path.join(root, "build/desktop/rowshift");
export const haveDesktop = existsSync(desktopBinary);

export const DESIGN_W = 768;
export const DESIGN_H = 1024;
export const COLUMN_X = [50, 184, 284, 384, 484, 584, 718];
export const ROW_Y = { 1: 600, 2: 500, 3: 400, 4: 300, 5: 200 };
/// Screenshot tolerance of a browser's frames against the desktop's (see game.test.mjs's
/// solve test): the mean channel difference, and the share of pixels off by more than 64.
const SHOT_MEAN = 4;
const SHOT_OVER = 0.02;

/// A browser's frame against the desktop's: `d` is driver.mjs's imageDifference of the two, which
/// must be at `size` and within the tolerance above. The figures go to the test's output.
export function assertLikeDesktop(label, d, size = [1080, 1920]) {
  console.log(`# ${label}: mean channel difference ${d.mean.toFixed(2)}, pixels off by more than 64: ${(d.over * 100).toFixed(2)}%`);
  assert.deepEqual(d.sizes, [size], label);
  assert.ok(d.mean < SHOT_MEAN && d.over < SHOT_OVER, `${label}: ${JSON.stringify(d)}`);
}
/// Scene points a swipe travels: well past the 5% of the visible width that a swipe needs.
export const TRAVEL = 60;

/// The solver's moves for deal `n`: [{kind: "slide", row, pos, dir} | {kind: "shift", side, dir}].
export function solution(n = 1) {
  const text = execFileSync(desktopBinary, ["--solve", String(n)], { encoding: "utf8" });
  const moves = [];
  for (const line of text.split("\n")) {
    const w = line.trim().split(/\s+/);
    if (w[0] === "slide") moves.push({ kind: "slide", row: Number(w[1]), pos: Number(w[2]), dir: Number(w[3]) });
    if (w[0] === "shift") moves.push({ kind: "shift", side: w[1], dir: w[2] });
  }
  return moves;
}

/// The design point a move starts at and the scene-point offset of its swipe.
export function moveGesture(m) {
  if (m.kind === "slide") return { at: [COLUMN_X[m.pos], ROW_Y[m.row]], by: [TRAVEL * m.dir, 0] };
  // Any parking slot of a column selects the column; row 3's square never moves.
  return { at: [m.side === "L" ? COLUMN_X[0] : COLUMN_X[6], ROW_Y[3]], by: [0, m.dir === "down" ? -TRAVEL : TRAVEL] };
}

/// Runs actions (as browser.mjs's play() takes them) through the desktop program, headless at
/// `size`, in a fresh data folder. Returns the parsed `state` lines, with the screenshots the
/// actions asked for in `.shots` (PNG bytes by name).
export function runDesktop(actions, size = "1080x1920") {
  const data = mkdtempSync(path.join(tmpdir(), "rowshift-desktop-"));
  try {
    const out = execFileSync(desktopBinary, ["--headless", "--size", size, "--data-dir", data, "--script", "-"], {
      input: scriptOf(actions, data).join("\n") + "\nquit\n",
      encoding: "utf8",
      env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" },
      maxBuffer: 64 << 20,
    });
    const states = out.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
    states.shots = {};
    for (const a of actions) {
      if (a[0] === "screenshot") states.shots[a[1]] = readFileSync(path.join(data, `${a[1]}.png`));
    }
    return states;
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

/// The same actions as browser.mjs's play(), as desktop script lines.
export function scriptOf(actions, shotFolder = "") {
  return actions.map((a) => {
    if (a[0] === "state") return "state";
    if (a[0] === "frames") return `frames ${a[1]}`;
    if (a[0] === "key") return `key ${a[1]}`;
    if (a[0] === "screenshot") return `screenshot ${shotFolder}/${a[1]}.png`;
    return `${a[0]} ${a[1]} ${a[2]} ${a[3] ?? 0}`;
  });
}

/// Surface pixels of a design point at a surface size, the way the screens place things.
export function surfacePoint(width, height, designX, designY, dx = 0, dy = 0) {
  const factor = height / DESIGN_H;
  const visibleWidth = Math.ceil(width / factor);
  const sx = designX * (visibleWidth / DESIGN_W) + dx;
  const sy = designY + dy;
  return [Math.round(sx * factor * 100) / 100, Math.round((height - sy * factor) * 100) / 100];
}

/// From a fresh start to the first tap of a puzzle: the menu for two seconds, play, then the
/// tap that takes the overlay away and starts the clock.
export function toPuzzleActions(width = 1080, height = 1920) {
  const p = (x, y) => surfacePoint(width, height, x, y);
  return [
    ["frames", 120],
    ["down", ...p(384, 400), 0], ["frames", 1], ["up", ...p(384, 400), 0], ["frames", 60],
    ["down", ...p(384, 512), 0], ["frames", 1], ["up", ...p(384, 512), 0], ["frames", 10],
  ];
}

/// The actions from a fresh start to a solved deal: the menu for two seconds, play, the first
/// tap, then every move as a swipe, with screenshots of the menu, the game after `shotAfter`
/// moves and the result panel.
export function solveActions(moves, { width = 1080, height = 1920, shotAfter = 20 } = {}) {
  const p = (x, y, dx, dy) => surfacePoint(width, height, x, y, dx, dy);
  const [menu, ...rest] = toPuzzleActions(width, height);
  const a = [menu, ["screenshot", "menu"], ...rest, ["state"]];
  moves.forEach((m, i) => {
    const g = moveGesture(m);
    const from = p(...g.at);
    const to = p(...g.at, ...g.by);
    a.push(["down", ...from, 0], ["frames", 1], ["move", ...to, 0], ["frames", 2], ["up", ...to, 0], ["frames", 15]);
    if (i + 1 === shotAfter) a.push(["screenshot", "playing"]);
  });
  a.push(["frames", 150], ["screenshot", "result"], ["state"]);
  return a;
}

/// What must agree between the browser's and the desktop's game after the same touches.
export const board = (s) => s.puzzle && {
  Game_State: s.puzzle.Game_State,
  Move_Count: s.puzzle.Move_Count,
  Slot_Order: s.puzzle.Slot_Order,
  Slot_Empty: s.puzzle.Slot_Empty,
  Park_Left_Shift: s.puzzle.Park_Left_Shift,
  Park_Right_Shift: s.puzzle.Park_Right_Shift,
  Touched_Slot: s.puzzle.Touched_Slot,
  Swipe_Armed: s.puzzle.Swipe_Armed,
  result_panel: s.puzzle.result_panel,
};
