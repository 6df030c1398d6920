// Plays Level_4 in headless Chromium by touch: the page runs the level at the fixed frame
// time (--steady), each touch of the level's replay is sent to the canvas as a browser touch
// event in the frame it was recorded in, and the page must print "won" (the level runner's
// line, which --trace brings into the run). Then a screenshot,
// a reload, and the level's star must still be stored (the save game in IndexedDB).
//   node web/test-web.mjs URL REPLAY OUTDIR FRAMES     (scripts/test-web runs it)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [base, replayFile, outDir, framesArg] = process.argv.slice(2);
// Frames to run: past the level's end, the summary's star and the save.
const frames = +framesArg;
const width = 1280, height = 720;
const replay = fs.readFileSync(replayFile, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
const touches = replay.filter((e) => e.type === 'down' || e.type === 'up');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'critters-chromium-'));
const figures = {};

function fail(message) {
  throw new Error(message);
}

async function waitForLog(page, pattern, seconds) {
  await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('log').textContent), {
    timeout: seconds * 1000, polling: 100,
  }, pattern.source);
  return page.$eval('#log', (l) => l.textContent);
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    `--window-size=${width},${height}`, '--autoplay-policy=no-user-gesture-required'],
  defaultViewport: { width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true },
});
try {
  const page = await browser.newPage();
  const console = [];
  page.on('console', (m) => console.push(m.text()));
  page.on('pageerror', (e) => console.push('page error: ' + e.message));

  // 1. The level, played by touch.
  const start = Date.now();
  await page.goto(`${base}/?args=--scene%20Level_4%20--steady%20--trace%20/dev/null%20--frames%20${frames}`,
    { waitUntil: 'load' });
  await page.waitForFunction(() => window.crittersFirstFrameMs !== undefined, { timeout: 60000 });
  figures.firstFrameMs = Math.round(await page.evaluate(() => window.crittersFirstFrameMs));
  figures.loadMs = Date.now() - start;
  await page.evaluate((events, h) => {
    // Sent right before the game's frame `e.frame`, so the game reads it in that frame, as recorded.
    const canvas = document.getElementById('canvas');
    let next = 0;
    const send = (e) => {
      const touch = new Touch({ identifier: 1, target: canvas, clientX: e.x, clientY: h - e.y,
        pageX: e.x, pageY: h - e.y, screenX: e.x, screenY: h - e.y, radiusX: 2, radiusY: 2, force: 1 });
      const down = e.type === 'down';
      canvas.dispatchEvent(new TouchEvent(down ? 'touchstart' : 'touchend', { bubbles: true, cancelable: true,
        touches: down ? [touch] : [], targetTouches: down ? [touch] : [], changedTouches: [touch] }));
    };
    window.crittersBeforeFrame((frame) => {
      while (next < events.length && events[next].frame <= frame) send(events[next++]);
    });
  }, touches, height);
  const frameStart = await page.evaluate(() => [performance.now(), window.crittersFrame()]);
  const log = await waitForLog(page, /\b(won|lost) \d+\/\d+/, 600);
  const frameEnd = await page.evaluate(() => [performance.now(), window.crittersFrame()]);
  figures.frameMs = +((frameEnd[0] - frameStart[0]) / Math.max(1, frameEnd[1] - frameStart[1])).toFixed(2);
  const result = log.match(/\b(won|lost) \d+\/\d+[^\n]*/)[0];
  figures.result = result;
  fs.mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, 'level4.png') });
  if (!result.startsWith('won')) fail(`Level_4 was not won by touch: ${result}`);

  // 2. Reloaded, the stored star is still there. The game writes its save game to IndexedDB
  // after each save; the run has ended with its own save.
  await page.waitForFunction((n) => window.crittersFrame() >= n, { timeout: 600000, polling: 100 }, frames);
  await new Promise((r) => setTimeout(r, 1000));
  await page.goto(`${base}/?args=--scene%20Menu%20--print-stars`, { waitUntil: 'load' });
  const starLog = await waitForLog(page, /stars Level_4 \d/, 60);
  const star = +starLog.match(/stars Level_4 (\d)/)[1];
  figures.storedStar = star;
  if (!(star > 0)) fail(`the star of Level_4 is not stored after the reload (${star})`);
  process.stdout.write(JSON.stringify(figures) + '\n');
} catch (e) {
  process.stderr.write(`test-web: ${e.message}\n`);
  process.exitCode = 1;
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
