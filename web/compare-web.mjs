// The web build plays as the desktop build, bit for bit: each case plays a level in headless
// Chromium with a trace of every frame (--trace into the page's file system, read back out
// through the page) and compares it line by line, field by field, with the desktop's trace of
// the same replay. The first difference fails the run with its frame and field.
//   node web/compare-web.mjs URL OUTDIR CASE...        (scripts/test-web runs it)
// A CASE is MODE,REPLAY,DESKTOP_TRACE:
//   replay  the game's own --replay, in the page's window at the fixed frame time (--steady);
//   touch   the replay's presses sent to the canvas as browser touch events, each right before
//           the game's frame it was recorded in.
// The browser's trace of each case lands in OUTDIR.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [base, outDir, ...caseArgs] = process.argv.slice(2);
const width = 1280, height = 720;
// The page's own folder for the files of a run (not the save folder, which is IndexedDB's).
const runFolder = '/run';

function readLines(file) {
  return fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.trim());
}

// The first field where two values part, as a path ("critters[3].x"), or null when equal.
function firstDifference(a, b, at = '') {
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || (a === null) !== (b === null)) return at || '.';
  if (Array.isArray(a)) {
    for (let i = 0; i < Math.min(a.length, b.length); ++i) {
      const d = firstDifference(a[i], b[i], `${at}[${i}]`);
      if (d) return d;
    }
    return a.length === b.length ? null : `${at}.length`;
  }
  if (a && typeof a === 'object') {
    const keys = [...new Set([...Object.keys(a), ...Object.keys(b)])];
    for (const k of keys) {
      if (!(k in a) || !(k in b)) return at ? `${at}.${k}` : k;
      const d = firstDifference(a[k], b[k], at ? `${at}.${k}` : k);
      if (d) return d;
    }
    return null;
  }
  return a === b ? null : at || '.';
}

function valueAt(value, field) {
  for (const part of field.match(/[^.[\]]+/g) || []) {
    if (value === undefined || value === null) return value;
    value = part === 'length' && Array.isArray(value) ? value.length : value[part];
  }
  return value;
}

// Compares the web trace with the desktop one: null when they are the same, text otherwise.
// The lines are compared as text first, so a number written differently (not only a value
// that differs) is found too.
function compareTraces(desktop, web) {
  for (let i = 0; i < Math.max(desktop.length, web.length); ++i) {
    if (desktop[i] === web[i]) continue;
    if (desktop[i] === undefined) return `the web trace goes on after the desktop's ${desktop.length} lines`;
    if (web[i] === undefined) return `the web trace ends after ${web.length} lines, the desktop's has ${desktop.length}`;
    const d = JSON.parse(desktop[i]), w = JSON.parse(web[i]);
    const field = firstDifference(d, w) || '(the same values, written differently)';
    return `frame ${d.frame} (line ${i + 1}), field ${field}: desktop ${JSON.stringify(valueAt(d, field))}, ` +
      `web ${JSON.stringify(valueAt(w, field))}`;
  }
  return null;
}

// Runs before the page's own script: writes the replay into the page's file system and, for
// the touch mode, sends each press as a touch right before the game's frame that reads it.
function preparePage(folder, replayText, touches, mode, screenHeight) {
  const sendTouches = () => {
    const canvas = document.getElementById('canvas');
    let next = 0;
    window.crittersBeforeFrame((frame) => {
      while (next < touches.length && touches[next].frame <= frame) {
        const e = touches[next++];
        const y = screenHeight - e.y;
        const touch = new Touch({ identifier: 1, target: canvas, clientX: e.x, clientY: y, pageX: e.x, pageY: y,
          screenX: e.x, screenY: y, radiusX: 2, radiusY: 2, force: 1 });
        const down = e.type === 'down';
        canvas.dispatchEvent(new TouchEvent(down ? 'touchstart' : 'touchend', { bubbles: true, cancelable: true,
          touches: down ? [touch] : [], targetTouches: down ? [touch] : [], changedTouches: [touch] }));
      }
    });
  };
  window.Module = {
    preRun: [() => {
      FS.mkdirTree(folder);
      FS.writeFile(`${folder}/replay.jsonl`, replayText);
      if (mode === 'touch') sendTouches();
    }],
  };
}

async function playInBrowser(browser, mode, replayFile) {
  const scene = path.basename(replayFile).replace(/-[^-]*\.jsonl$/, '');
  const replayText = fs.readFileSync(replayFile, 'utf8');
  const touches = replayText.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
  if (mode === 'touch' && touches.some((e) => e.type !== 'down' && e.type !== 'up'))
    throw new Error(`${replayFile}: the touch mode plays presses only`);
  // A fresh browser profile each: no save game carried from one case to the next.
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.evaluateOnNewDocument(preparePage, runFolder, replayText, touches, mode, height);
    const args = ['--scene', scene, '--steady', '--until-end', '--trace', `${runFolder}/trace.jsonl`];
    if (mode === 'replay') args.push('--replay', `${runFolder}/replay.jsonl`);
    await page.goto(`${base}/?args=${encodeURIComponent(args.join(' '))}`, { waitUntil: 'load' });
    // The level's end quits the game, which writes out the trace; then the main loop stops.
    // Asked again and again (one long wait would outlast the browser connection's own time
    // limit on a slow machine).
    const stopped = () => page.evaluate(() => typeof Browser !== 'undefined' &&
      Browser.mainLoop.currentFrameNumber > 0 && !Browser.mainLoop.func);
    for (const end = Date.now() + 1800000; !(await stopped());) {
      if (errors.length) throw new Error(`the page failed: ${errors[0]}`);
      if (Date.now() > end) throw new Error(`${scene} did not end within 30 minutes`);
      await new Promise((r) => setTimeout(r, 250));
    }
    const text = await page.evaluate((f) => FS.readFile(f, { encoding: 'utf8' }), `${runFolder}/trace.jsonl`);
    const result = await page.$eval('#log', (l) => (l.textContent.match(/\b(won|lost) \d+\/\d+[^\n]*/) || [''])[0]);
    return { text, result };
  } finally {
    await context.close();
  }
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'critters-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    `--window-size=${width},${height}`, '--autoplay-policy=no-user-gesture-required'],
});
try {
  fs.mkdirSync(outDir, { recursive: true });
  let failed = 0;
  for (const c of caseArgs) {
    const [mode, replayFile, desktopFile] = c.split(',');
    if (!['replay', 'touch'].includes(mode) || !replayFile || !desktopFile)
      throw new Error(`a case is MODE,REPLAY,DESKTOP_TRACE with MODE replay or touch: ${c}`);
    const name = `${path.basename(replayFile, '.jsonl')}-${mode}`;
    const { text, result } = await playInBrowser(browser, mode, replayFile);
    const webFile = path.join(outDir, `${name}.jsonl`);
    fs.writeFileSync(webFile, text);
    const desktop = readLines(desktopFile), web = readLines(webFile);
    const difference = desktop.length ? compareTraces(desktop, web) : 'the desktop trace is empty';
    if (difference) {
      ++failed;
      process.stderr.write(`compare-web: ${name} (${result || 'no result'}): ${difference}\n`);
    } else {
      process.stdout.write(`compare-web: ${name}: ${web.length} frames the same as the desktop's (${result})\n`);
    }
  }
  if (failed) throw new Error(`${failed} of ${caseArgs.length} traces differ from the desktop's`);
} catch (e) {
  process.stderr.write(`compare-web: ${e.message}\n`);
  process.exitCode = 1;
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
