// Figures for docs/performance.md, not a test: a first visit on a phone's link. Headless
// Chromium at 390 x 844 CSS pixels (pixel ratio 3, touch), a fresh profile, the browser's cache
// off and the offline worker bypassed, the link throttled through the DevTools protocol. For each
// link: the time from the start of the navigation to the menu's first frame and the bytes fetched
// by then (headers included), the time until every picture and the font are fetched, the time
// the page has them in the game's files and lets touches through, and the bytes of the whole
// visit once the sounds are in too. Frames come at the display's pace, as in a player's browser.
//   node tests/web/first-visit.mjs [RUNS]
// (ROWSHIFT_SITE=other/build-web/site measures another build's site the same way.)
import { launch } from "./browser.mjs";

const runs = Number(process.argv[2] ?? 3);
const links = [
  { name: "mobile (1.6 Mbps, 150 ms)", latency: 150, down: 1.6e6 / 8, up: 750e3 / 8 },
  { name: "9 Mbps, 60 ms", latency: 60, down: 9e6 / 8, up: 1.5e6 / 8 },
];
const viewport = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function visit(env, link) {
  const context = await env.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(viewport);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await cdp.send("Network.setBypassServiceWorker", { bypass: true });
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: link.latency, downloadThroughput: link.down, uploadThroughput: link.up,
    });
    await page.goto(env.base, { waitUntil: "domcontentloaded", timeout: 300000 });
    await page.waitForFunction("window.rowshift && window.rowshift.started && window.rowshift.timing().firstFrameMs !== null",
      { timeout: 300000, polling: 50 });
    const first = await page.evaluate(() => window.rowshift.timing().firstFrameMs);
    // (A page that loads everything before its first frame has no later stage.)
    await page.waitForFunction("window.rowshift.complete !== false", { timeout: 300000, polling: 50 });
    const complete = await page.evaluate(() => performance.now());
    // The sounds last: the whole visit is in once the music has its buffer.
    await page.waitForFunction("window.rowshift.audio.music && window.rowshift.audio.music.buffer", { timeout: 300000, polling: 100 });
    const { bytes, picturesIn } = await page.evaluate((t) => {
      const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
      const by = (limit) => entries.filter((e) => e.responseEnd <= limit).reduce((n, e) => n + e.transferSize, 0);
      const pictures = entries.filter((e) => e.name.includes("/assets/") && !e.name.endsWith(".mp3"));
      return { bytes: { first: by(t), all: by(Infinity) }, picturesIn: Math.max(...pictures.map((e) => e.responseEnd)) };
    }, first);
    await page.close();
    return { first, complete, picturesIn, bytes };
  } finally {
    await context.close();
  }
}

const env = await launch({ paced: true });
try {
  for (const link of links) {
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await visit(env, link));
    const ms = (xs) => `median ${median(xs).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(", ")})`;
    const mb = (xs) => `${(median(xs) / 1e6).toFixed(3)} MB`;
    console.log(`${link.name}:`);
    console.log(`  menu's first frame: ${ms(results.map((r) => r.first))}, ${mb(results.map((r) => r.bytes.first))} fetched by then`);
    console.log(`  every picture and the font fetched: ${ms(results.map((r) => r.picturesIn))}`);
    console.log(`  touches reach the game from: ${ms(results.map((r) => r.complete))}`);
    console.log(`  the whole visit with the sounds: ${mb(results.map((r) => r.bytes.all))}`);
  }
} finally {
  await env.close();
}
