// What the browser tests need of an engine, whatever drives it: a tab that runs a function in
// the page, presses and lifts fingers (or the mouse), presses a key, reloads and takes a
// picture of the game. play() replays the desktop's script actions through any such tab.
//
//   tab.evaluate(fn, ...args)   fn runs in the page; its (JSON) result, awaited
//   tab.pointer(phase, id, x, y)   phase "down" | "move" | "up", at CSS pixels
//   tab.cancel()   every finger cancelled
//   tab.mouse(phase, x, y)   the mouse's left button, at CSS pixels
//   tab.key(code)   the desktop's key code: 6 is the back key
//   tab.screenshot()   PNG bytes of what the page shows of the game
//   tab.reload()   and the game started again

/// The game's frames, in its fixed-step mode.
export async function stepFrames(tab, n) {
  await tab.evaluate((count) => window.rowshift.frames(count), n);
}

/// Waits until `predicate` (run in the page, no arguments) holds, polling every 20 ms; returns
/// whether it did within `seconds`.
export async function waitFor(tab, predicate, seconds) {
  return tab.evaluate((body, limit) => new Promise((resolve) => {
    const holds = new Function(`return (${body})();`);
    const end = performance.now() + limit * 1000;
    const check = () => {
      if (holds()) resolve(true);
      else if (performance.now() > end) resolve(false);
      else setTimeout(check, 20);
    };
    check();
  }), String(predicate), seconds);
}

/// Waits until the page's game runs (after a load or a reload).
export async function waitStarted(tab) {
  if (!(await waitFor(tab, () => window.rowshift && window.rowshift.started, 120))) {
    throw new Error("the game did not start within 120 s");
  }
}

/// Replays a list of actions in surface pixels, as the desktop's script commands do:
/// ["down", x, y, id], ["move", x, y, id], ["up", x, y, id], ["cancel", x, y, id],
/// ["frames", n], ["key", code], ["state"], ["screenshot", name]. Touches go to the CSS pixels
/// where the canvas shows those surface pixels. Returns the states, with the screenshots in
/// `.shots` (PNG bytes by name).
export async function play(tab, actions) {
  const box = await tab.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, kx: r.width / c.width, ky: r.height / c.height };
  });
  const at = new Map(); // id -> [x, y] of a finger that is down
  const states = [];
  const shots = {};
  let pendingFrames = 0;
  for (const a of actions) {
    const [kind] = a;
    if (kind === "frames") {
      pendingFrames += a[1];
      continue;
    }
    if (pendingFrames > 0) await stepFrames(tab, pendingFrames);
    pendingFrames = 0;
    if (kind === "screenshot") {
      shots[a[1]] = await tab.screenshot();
    } else if (kind === "state") {
      states.push(await tab.evaluate(() => window.rowshift.state()));
    } else if (kind === "key") {
      await tab.key(a[1]);
    } else if (kind === "cancel") {
      at.clear();
      await tab.cancel();
    } else {
      const [, x, y, id = 0] = a;
      const css = [box.left + x * box.kx, box.top + y * box.ky];
      const now = at.get(id);
      // A finger lifted somewhere else than it last was moved there first.
      if (kind === "up" && (!now || now[0] !== css[0] || now[1] !== css[1])) await tab.pointer("move", id, ...css);
      if (kind === "up") at.delete(id);
      else at.set(id, css);
      await tab.pointer(kind, id, ...css);
    }
  }
  if (pendingFrames > 0) await stepFrames(tab, pendingFrames);
  states.shots = shots;
  return states;
}

/// Runs in a page: how far two pictures of the same size (PNG, base64) are apart, the mean
/// difference of a channel (0 to 255), and the share of pixels where some channel differs by
/// more than 64.
export async function imageDifference(a, b) {
  const load = async (base64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${base64}`;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return g.getImageData(0, 0, img.width, img.height);
  };
  const [x, y] = await Promise.all([load(a), load(b)]);
  if (x.width !== y.width || x.height !== y.height) {
    return { sizes: [[x.width, x.height], [y.width, y.height]], mean: 255, over: 1 };
  }
  let sum = 0;
  let over = 0;
  const n = x.width * x.height;
  for (let i = 0; i < n * 4; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; ++k) {
      const d = Math.abs(x.data[i + k] - y.data[i + k]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > 64) ++over;
  }
  return { sizes: [[x.width, x.height]], mean: sum / (n * 3), over: over / n };
}

/// imageDifference of two PNGs (bytes), run in the tab's page.
export async function shotDifference(tab, pngA, pngB) {
  return tab.evaluate(imageDifference, Buffer.from(pngA).toString("base64"), Buffer.from(pngB).toString("base64"));
}

/// A puppeteer page (Chromium or Firefox) as a tab. `touch` sends fingers: "cdp" as
/// DevTools-protocol touch events with every finger that is down, "actions" as WebDriver
/// pointer actions of the touch kind (one input source a finger). `screenshot` is the page's.
export function puppeteerTab(page, { touch = "cdp" } = {}) {
  const down = new Map(); // id -> {x, y} or a puppeteer touch handle
  const cdpTouch = async (type) => {
    const cdp = page.cdp ?? (page.cdp = await page.createCDPSession());
    const touchPoints = [...down.entries()].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 1, radiusY: 1, force: 1 }));
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  };
  const pointer = touch === "cdp"
    ? async (phase, id, x, y) => {
      if (phase === "up") down.delete(id);
      else down.set(id, { x, y });
      await cdpTouch({ down: "touchStart", move: "touchMove", up: "touchEnd" }[phase]);
    }
    : async (phase, id, x, y) => {
      if (phase === "down") down.set(id, await page.touchscreen.touchStart(x, y));
      else if (phase === "move") await down.get(id).move(x, y);
      else {
        await down.get(id).end();
        down.delete(id);
      }
    };
  return {
    page,
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    pointer,
    async cancel() {
      if (touch !== "cdp") throw new Error("no cancelled touch through WebDriver actions");
      down.clear();
      await cdpTouch("touchCancel");
    },
    async mouse(phase, x, y) {
      if (phase === "down") {
        await page.mouse.move(x, y);
        await page.mouse.down();
      } else if (phase === "move") {
        await page.mouse.move(x, y, { steps: 3 });
      } else {
        await page.mouse.up();
      }
    },
    key: (code) => page.keyboard.press(code === 6 ? "Escape" : String(code)),
    screenshot: () => page.screenshot({ type: "png" }),
    async reload() {
      await page.reload();
      await waitStarted(this);
    },
  };
}

/// Runs in a page: what the browser does when the tab goes behind another or the phone locks.
export function pageHidden(hidden) {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event("visibilitychange"));
}
