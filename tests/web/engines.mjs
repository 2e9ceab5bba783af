// The three engines a phone's browser is built on, each as driver.mjs's tab on the built site:
// Chromium (headless, puppeteer over the DevTools protocol), Firefox ESR (puppeteer over
// WebDriver BiDi) and WebKitGTK's MiniBrowser (WebKitWebDriver, standard WebDriver over plain
// HTTP). Firefox and WebKit draw no WebGL 2 headless, so they run in an Xvfb display of their
// own, started and stopped with the engine.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { startServer } from "../../web/serve.mjs";
import { chromiumPath, launch, openGame, phone, site, stopServer } from "./browser.mjs";
import { puppeteerTab, waitStarted } from "./driver.mjs";

export const firefoxPath = process.env.FIREFOX || "/usr/bin/firefox-esr";
export const webkitDriverPath = process.env.WEBKIT_WEBDRIVER || "/usr/bin/WebKitWebDriver";
export const miniBrowserPath = process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

/// What each engine needs on the machine, and what of the page's input it takes.
/// `unchecked`: what the engine's automation cannot check, said in the test's output.
export const ENGINES = {
  chromium: { programs: [chromiumPath], input: "touch events", unchecked: [] },
  firefox: { programs: [firefoxPath, "/usr/bin/Xvfb"], input: "touch events", unchecked: [] },
  // WebDriver's touch pointer actions arrive in WebKitGTK as mouse events, and the page gets
  // no touch events there: the mouse path (touch 0) is what this engine plays.
  webkit: {
    programs: [webkitDriverPath, miniBrowserPath, "/usr/bin/Xvfb"],
    input: "mouse events",
    unchecked: [
      "touch events: WebKitWebDriver's touch actions arrive as mouse events, so the mouse path (touch 0) is played, one finger only",
      "the page's console lines: WebDriver classic does not show them",
    ],
  },
};

export const missingPrograms = (name) => ENGINES[name].programs.filter((p) => !existsSync(p));

/// Starts an engine on the built site, served on 127.0.0.1. The engine:
///   { name, base, open(query) -> tab, stopServer(), close() }
/// A tab is driver.mjs's, with `lines`, the page's console (null where the engine shows none),
/// and `navigate(route)` to another address of the site (no wait for a game).
/// A tab's page has the phone's surface, 1080 x 1920 pixels at a pixel ratio of 3.
export async function launchEngine(name) {
  if (name === "chromium") return chromiumEngine();
  const server = await startServer(site, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const cleanup = [() => stopServer(server)];
  const close = async () => {
    for (const step of cleanup.reverse()) await step().catch(() => {});
  };
  try {
    const xvfb = await startXvfb();
    cleanup.push(xvfb.stop);
    const start = name === "firefox" ? firefoxEngine : webkitEngine;
    const engine = await start(xvfb.display, base, cleanup);
    return { name, base, stopServer: () => stopServer(server), close, ...engine };
  } catch (e) {
    await close();
    throw e;
  }
}

async function chromiumEngine() {
  const env = await launch();
  return {
    name: "chromium",
    base: env.base,
    stopServer: () => stopServer(env.server),
    close: () => env.close(),
    open: (query) => puppeteerOpen(env.browser, env.base, query, phone, "cdp"),
  };
}

async function firefoxEngine(display, base, cleanup) {
  const profile = mkdtempSync(path.join(tmpdir(), "rowshift-firefox-"));
  cleanup.push(async () => rmSync(profile, { recursive: true, force: true }));
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: firefoxPath,
    headless: false,
    userDataDir: profile,
    env: { ...process.env, DISPLAY: display },
    // Firefox on a desktop has touch events off.
    extraPrefsFirefox: { "dom.w3c_touch_events.enabled": 1 },
    protocolTimeout: 600000,
  });
  cleanup.push(() => browser.close());
  // WebDriver BiDi emulates the size and the pixel ratio; touch comes with the preference.
  const viewport = { width: phone.width, height: phone.height, deviceScaleFactor: phone.deviceScaleFactor };
  return { open: (query) => puppeteerOpen(browser, base, query, viewport, "actions") };
}

/// A new page of a puppeteer browser on the game, as a tab.
async function puppeteerOpen(browser, base, query, viewport, touch) {
  const page = await openGame({ browser, base }, { query, viewport });
  const tab = {
    ...puppeteerTab(page, { touch }),
    lines: page.lines,
    screenshot: () => canvasPicture(tab),
    navigate: (route) => page.goto(`${base}${route}`),
    close: () => page.close(),
  };
  return tab;
}

/// WebKitGTK scales by GDK_SCALE for a pixel ratio of 3. MiniBrowser's window is at least 447
/// CSS pixels wide, so its view is wider than a phone's: 500 x 640, where the page shows a
/// centred 9:16 column of 360 x 640, the phone's surface.
const WEBKIT_VIEW = { width: 500, height: 640 };

async function webkitEngine(display, base, cleanup) {
  const port = await freePort();
  const driver = spawn(webkitDriverPath, [`--port=${port}`], {
    env: { ...process.env, DISPLAY: display, GDK_SCALE: "3" },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driver.stderr.on("data", (d) => { driverLog = (driverLog + d).slice(-4000); });
  cleanup.push(() => stopChild(driver));
  const wd = webDriverClient(`http://127.0.0.1:${port}`, () => driverLog);
  await wd.ready();
  const session = await wd.call("POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: miniBrowserPath, args: ["--automation"] } } },
  });
  const s = `/session/${session.sessionId}`;
  cleanup.push(() => wd.call("DELETE", s));
  await wd.call("POST", `${s}/timeouts`, { script: 600000, pageLoad: 120000 });
  // The view is the window less MiniBrowser's toolbar: size the window, then by what is left.
  let rect = await wd.call("POST", `${s}/window/rect`, { width: WEBKIT_VIEW.width, height: WEBKIT_VIEW.height + 100 });
  const view = await wd.call("POST", `${s}/execute/sync`, { script: "return [innerWidth, innerHeight]", args: [] });
  rect = await wd.call("POST", `${s}/window/rect`, {
    width: rect.width + WEBKIT_VIEW.width - view[0],
    height: rect.height + WEBKIT_VIEW.height - view[1],
  });

  const evaluate = (fn, ...args) => wd.call("POST", `${s}/execute/sync`, {
    script: `return (${fn}).apply(null, arguments);`,
    args,
  });
  const actions = (list) => wd.call("POST", `${s}/actions`, { actions: list });
  // WebDriver takes whole CSS pixels: a touch lands up to 1.5 surface pixels from where it was asked.
  const pointerAction = (source, pointerType, phase, x, y) => {
    const move = { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 };
    const steps = { down: [move, { type: "pointerDown", button: 0 }], move: [move], up: [{ type: "pointerUp", button: 0 }] };
    return actions([{ type: "pointer", id: source, parameters: { pointerType }, actions: steps[phase] }]);
  };
  let opened = false;
  return {
    async open(query) {
      if (opened) throw new Error("WebKitWebDriver's session drives one tab");
      opened = true;
      await wd.call("POST", `${s}/url`, { url: `${base}?${query}` });
      const tab = {
        lines: null,
        evaluate,
        pointer: (phase, id, x, y) => pointerAction(`finger${id}`, "touch", phase, x, y),
        mouse: (phase, x, y) => pointerAction("mouse", "mouse", phase, x, y),
        cancel: () => { throw new Error("no cancelled touch through WebDriver actions"); },
        key: (code) => {
          const value = code === 6 ? "\uE00C" : String(code);
          return actions([{ type: "key", id: "keys", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }]);
        },
        screenshot: () => canvasPicture(tab),
        async reload() {
          await wd.call("POST", `${s}/refresh`, {});
          await waitStarted(tab);
        },
        navigate: (route) => wd.call("POST", `${s}/url`, { url: `${base}${route}` }),
        close: async () => {},
      };
      await waitStarted(tab);
      return tab;
    },
  };
}

/// The game's own picture: the canvas keeps its drawing buffer, so this is the last frame the
/// game drew, at the surface's size, whatever the engine's window around it.
async function canvasPicture(tab) {
  const data = await tab.evaluate(() => document.getElementById("canvas").toDataURL("image/png"));
  return Buffer.from(data.slice(data.indexOf(",") + 1), "base64");
}

/// A minimal WebDriver client: one JSON request per command.
function webDriverClient(base, log) {
  const call = async (method, route, body) => {
    const r = await fetch(base + route, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${route}: ${JSON.stringify(reply.value).slice(0, 600)}`);
    return reply.value;
  };
  return {
    call,
    async ready() {
      for (let i = 0; i < 200; ++i) {
        try {
          if ((await call("GET", "/status")).ready) return;
        } catch {
          // not listening yet
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      throw new Error(`WebKitWebDriver did not start: ${log()}`);
    },
  };
}

/// An X display of our own: Xvfb picks a free display number and tells it on a pipe.
async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x2200x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let log = "";
  xvfb.stderr.on("data", (d) => { log = (log + d).slice(-2000); });
  const display = await new Promise((resolve, reject) => {
    let out = "";
    xvfb.stdio[3].on("data", (d) => {
      out += d;
      if (out.includes("\n")) resolve(`:${out.trim()}`);
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb stopped (${code}): ${log}`)));
    xvfb.once("error", reject);
  });
  return { display, stop: () => stopChild(xvfb) };
}

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((resolve) => child.once("exit", resolve));
  child.kill();
  await gone;
}

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}
