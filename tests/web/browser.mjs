// Headless Chromium (Debian's, through puppeteer-core, which downloads no browser) on the built
// site, served on 127.0.0.1, and helpers that drive the page in its fixed-step mode.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { startServer } from "../../web/serve.mjs";
import { play as playOn, puppeteerTab, shotDifference, stepFrames, waitStarted } from "./driver.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = process.env.ROWSHIFT_SITE || path.join(root, "build-web/site");
export const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

/// `paced`: frames at the display's pace, as a player's browser draws them (the tests step
/// their own frames and want none held back).
export async function launch({ paced = false } = {}) {
  const server = await startServer(site, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(path.join(tmpdir(), "rowshift-chromium-"));
  const args = [
    "--headless=new",
    "--enable-unsafe-swiftshader",
    "--use-angle=swiftshader",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-dev-shm-usage",
    "--autoplay-policy=no-user-gesture-required",
    ...(paced ? [] : ["--disable-gpu-vsync", "--disable-frame-rate-limit"]),
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox cannot start as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args,
    userDataDir: profile,
    protocolTimeout: 600000,
  });
  return {
    browser,
    server,
    base,
    async close() {
      await browser.close();
      await stopServer(server);
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Stops serving the site, open connections and all (again is harmless).
export async function stopServer(server) {
  server.closeAllConnections();
  if (server.listening) await new Promise((resolve) => server.close(resolve));
}

/// A phone: 360 x 640 CSS pixels at a pixel ratio of 3, so the surface is 1080 x 1920.
export const phone = { width: 360, height: 640, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

/// Opens the page in fixed-step mode and waits until the game runs. Console lines are kept in
/// `page.lines`.
export async function openGame(env, { query = "fixed", viewport = phone, context = null, prepare } = {}) {
  const page = await (context ?? env.browser).newPage();
  page.lines = [];
  page.on("console", (m) => page.lines.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => page.lines.push({ type: "pageerror", text: String(e) }));
  await page.setViewport(viewport);
  if (prepare) await prepare(page);
  await page.goto(`${env.base}?${query}`);
  await waitStarted(page);
  return page;
}

export async function state(page) {
  return page.evaluate(() => window.rowshift.state());
}

/// The game's frames (a page is a tab enough for it).
export const frames = stepFrames;

/// Steps frames until `predicate(state)` holds, at most `limit` frames; returns the state.
export async function until(page, predicate, limit = 600, step = 10) {
  let s = await state(page);
  for (let n = 0; n < limit && !predicate(s); n += step) {
    await frames(page, step);
    s = await state(page);
  }
  if (!predicate(s)) throw new Error(`not reached in ${limit} frames: ${JSON.stringify(s).slice(0, 400)}`);
  return s;
}

/// Replays a list of actions in surface pixels, as the desktop's script commands do (see
/// driver.mjs's play()), with touches as real touch events through the DevTools protocol.
export async function play(page, actions) {
  return playOn(puppeteerTab(page), actions);
}

/// How far two pictures of the same size are apart (driver.mjs's shotDifference), computed in a
/// blank page.
export async function compareImages(browser, pngA, pngB) {
  const page = await browser.newPage();
  try {
    return await shotDifference(page, pngA, pngB);
  } finally {
    await page.close();
  }
}
