// Figures for docs/performance.md, not a test: time to the first frame of the page in headless
// Chromium (from the start of the navigation, with a fresh profile and nothing cached), and the
// C++ time of a frame in the browser (Director::step with its WebGL drawing calls, as the
// page's frame loop runs it on the menu).
//   node tests/web/measure.mjs [RUNS]
import { launch, phone } from "./browser.mjs";

const runs = Number(process.argv[2] ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const env = await launch();
try {
  const first = [];
  const frame = [];
  for (let i = 0; i < runs; ++i) {
    const context = await env.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.goto(env.base);
    await page.waitForFunction("window.rowshift && window.rowshift.timing && window.rowshift.started && window.rowshift.timing().firstFrameMs !== null", { timeout: 120000 });
    first.push(await page.evaluate(() => window.rowshift.timing().firstFrameMs));
    // The menu's buttons are in after 2.5 s of frames; then 300 frames are timed.
    await page.waitForFunction("window.rowshift.timing().frames >= 200", { timeout: 300000 });
    const a = await page.evaluate(() => window.rowshift.timing());
    await page.waitForFunction(`window.rowshift.timing().frames >= ${a.frames + 300}`, { timeout: 300000 });
    const b = await page.evaluate(() => window.rowshift.timing());
    frame.push((b.totalFrameMs - a.totalFrameMs) / (b.frames - a.frames));
    await context.close();
  }
  console.log(`first frame: median ${median(first).toFixed(0)} ms (${first.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`menu frame, C++ with its WebGL calls: median ${(median(frame) * 1000).toFixed(0)} us (${frame.map((x) => (x * 1000).toFixed(0)).join(", ")})`);
} finally {
  await env.close();
}
