// The game on each engine a phone's browser is built on (engines.mjs): deal 1 played to its
// solve with the desktop solver's moves, the result panel, the best kept over a reload, its
// pictures against the desktop's frames, the checks Chromium's tests share (checks.mjs), and a
// start with the server gone after a first visit.
// ROWSHIFT_ENGINES names the engines (default "firefox,webkit": game.test.mjs plays Chromium
// with its own touch checks); an engine named there whose programs are missing fails.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { hiddenPage, mouseDrag, soundSwitch, squeeze, twoFingers } from "./checks.mjs";
import { assertLikeDesktop, haveDesktop, runDesktop, solution, solveActions, toPuzzleActions } from "./desktop.mjs";
import { play, shotDifference, waitFor, waitStarted } from "./driver.mjs";
import { ENGINES, launchEngine, missingPrograms } from "./engines.mjs";

const W = 1080;
const H = 1920;

const named = (process.env.ROWSHIFT_ENGINES ?? "firefox,webkit").split(",").filter(Boolean);

for (const name of named) {
  describe(`${name} (${ENGINES[name]?.input ?? "unknown"})`, () => {
    let engine;
    before(async () => {
      assert.ok(ENGINES[name], `no engine "${name}": ${Object.keys(ENGINES).join(", ")}`);
      assert.deepEqual(missingPrograms(name), [], `${name} needs these programs`);
      for (const what of ENGINES[name].unchecked) console.log(`# ${name} cannot check ${what}`);
      engine = await launchEngine(name);
    });
    after(async () => { await engine?.close(); });

    // One tab for all of it: WebKitWebDriver's session has one, and a reload and an offline
    // start are of the same origin's storage and worker anyway.
    let tab;
    test("deal 1 played to its solve: the result panel, its pictures as the desktop's, the best kept over a reload",
      { skip: !haveDesktop && "no desktop program for the solver" }, async () => {
        tab = await engine.open("fixed&sw");
        assert.deepEqual(await tab.evaluate(() => window.rowshift.surface()), { width: W, height: H });
        // Which of the page's input paths the engine's fingers take.
        await tab.evaluate(() => {
          window.inputSeen = {};
          for (const type of ["touchstart", "mousedown"]) {
            document.addEventListener(type, () => { window.inputSeen[type] = (window.inputSeen[type] ?? 0) + 1; }, true);
          }
        });
        const moves = solution(1);
        assert.ok(moves.length > 10, "the solver gave a solution");
        const actions = solveActions(moves, { width: W, height: H });
        const run = await play(tab, actions);
        const [start, end] = run;
        const slides = moves.filter((m) => m.kind === "slide").length;
        assert.equal(start.scene, "puzzle");
        assert.ok(start.puzzle.Game_Started);
        assert.equal(end.puzzle.Move_Count, slides);
        assert.equal(end.puzzle.result_panel, true);
        assert.equal(end.puzzle.Game_State, 1000);
        assert.equal(end.LEVEL_HSCORE, slides);
        assert.equal(end.LOOP_HS, 1);
        // The engine decoded the sounds and the page's player really started them.
        const played = await tab.evaluate(() => window.rowshift.audio.played);
        assert.ok(played.includes("Pimple Burst.mp3") && played.includes("level Complete.mp3"), played.join());
        const seen = await tab.evaluate(() => window.inputSeen);
        const fingers = moves.length + 2; // the tap on Play and the one that starts the clock
        assert.deepEqual(seen, ENGINES[name].input === "mouse events" ? { mousedown: fingers } : { touchstart: fingers });

        if (tab.lines) {
          const faults = tab.lines.filter((l) => l.type === "pageerror" || l.type === "error" || l.text.includes("did not load"));
          assert.deepEqual(faults, []);
        }

        const desktop = runDesktop(actions);
        assert.deepEqual(end.puzzle.Slot_Order, desktop[1].puzzle.Slot_Order);
        for (const shot of ["menu", "playing", "result"]) {
          assertLikeDesktop(`${name} screenshot ${shot}`, await shotDifference(tab, run.shots[shot], desktop.shots[shot]), [W, H]);
        }

        await tab.reload();
        const stored = await tab.evaluate(() => [localStorage.getItem("LEVEL_HSCORE_KEY"), localStorage.getItem("LOOP_HS_KEY")]);
        assert.deepEqual(stored, [String(slides), "1"]);
        const [fresh] = await play(tab, [...toPuzzleActions(W, H), ["state"]]);
        assert.equal(fresh.LEVEL_HSCORE, slides);
        assert.equal(fresh.puzzle.Best_Label, String(slides));
        assert.deepEqual(fresh.puzzle.Slot_Order, start.puzzle.Slot_Order, "deal 1 again in a new process");
      });

    test("a damaged stored value reads as the default, the good one next to it is kept", async () => {
      tab ??= await engine.open("fixed&sw");
      // Stored from a page of the site that runs no game, so no game writes over it.
      await tab.navigate("no-game-here");
      await tab.evaluate(() => {
        localStorage.setItem("LEVEL_HSCORE_KEY", "12 moves");
        localStorage.setItem("LOOP_HS_KEY", "1");
      });
      await tab.navigate("?fixed&sw");
      await waitStarted(tab);
      const s = await tab.evaluate(() => window.rowshift.state());
      assert.equal(s.LEVEL_HSCORE, 0);
      assert.equal(s.LOOP_HS, 1);
      if (tab.lines) {
        const lines = tab.lines.filter((l) => l.text.includes("LEVEL_HSCORE_KEY"));
        assert.deepEqual(lines.map((l) => l.type), ["warn"], JSON.stringify(lines));
      }
    });

    test("the back key leaves the puzzle for the menu", async () => {
      tab ??= await engine.open("fixed&sw");
      await tab.reload();
      const [game] = await play(tab, [...toPuzzleActions(W, H), ["state"]]);
      assert.equal(game.scene, "puzzle");
      await tab.key(6);
      const [back] = await play(tab, [["frames", 120], ["state"]]);
      assert.equal(back.scene, "menu");
    });

    // The checks Chromium's tests make too, each on a page started afresh.
    const fresh = async () => {
      tab ??= await engine.open("fixed&sw");
      await tab.reload();
      return tab;
    };
    const oneMouse = ENGINES[name].input === "mouse events" && `${name} cannot check two fingers: its automation's touches arrive as one mouse`;
    test("a mouse drag slides a ball as a finger does", async () => mouseDrag(await fresh()));
    test("two fingers behave as on the desktop", { skip: oneMouse }, async () => twoFingers(await fresh()));
    test("the sound switch pauses and resumes the music in the page's player", async () => soundSwitch(await fresh()));
    test("the host's squeeze frees a strip at the bottom, and the next scene keeps it", async () => squeeze(await fresh()));
    test("a hidden page pauses the music and stops the clock", async () => hiddenPage(await fresh()));

    test("after a first visit the page starts with its server gone", async () => {
      tab ??= await engine.open("fixed&sw");
      // A first visit's page is not the worker's until it claims it or the page reloads.
      const controlled = () => waitFor(tab, () => navigator.serviceWorker.controller !== null, 30);
      if (!(await controlled())) await tab.reload();
      assert.equal(await controlled(), true, "the offline worker controls the page");
      await engine.stopServer();
      await tab.reload();
      const menu = [["frames", 120], ["state"], ["screenshot", "menu"]];
      const run = await play(tab, menu);
      assert.equal(run[0].scene, "menu");
      // The menu drawn as the desktop draws it: its pictures came from the worker's cache.
      if (haveDesktop) {
        const d = await shotDifference(tab, run.shots.menu, runDesktop(menu).shots.menu);
        assertLikeDesktop(`${name} screenshot of the menu offline`, d, [W, H]);
      }
    });
  });
}
