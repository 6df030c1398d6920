// Plays Level_4 in headless Chromium by touch: the page runs the level at the fixed frame
// time (--steady), each touch of the level's replay is sent to the canvas as a browser touch
// event in the frame it was recorded in, and the page must print "won" (the level runner's
// line, which --trace brings into the run). Then a screenshot,
// a reload, and the level's star must still be stored (the save game in IndexedDB).
// Then a phone: the main menu on a 390x844 touch screen at three pixels to a CSS pixel, with a
// notch, in portrait and in landscape (see phoneStep below).
// With CRITTERS_DESKTOP set to a desktop build of the game, the same level and frames are timed
// there too, in a window under Xvfb with Mesa's software renderer (llvmpipe).
//   node web/test-web.mjs URL REPLAY OUTDIR FRAMES     (scripts/test-web runs it)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [base, replayFile, outDir, framesArg, only] = process.argv.slice(2);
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

function launch(userDataDir, autoplay) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      `--window-size=${width},${height}`, `--autoplay-policy=${autoplay}`],
    defaultViewport: { width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true },
  });
}

// The phone: a first start of the game on a 390x844 touch screen at three pixels to a CSS pixel,
// with the bar of the home gesture at the bottom (and in landscape the notch at the side), sound
// held back until the first touch.
//  - The canvas fills the screen and has 3 pixels to a CSS pixel at High quality; the safe
//    area reaches the game; the first start's question on ads is answered by a tap, which
//    starts the sound.
//  - The options menu's quality button steps High to Low: the canvas drops to 1 pixel a CSS pixel.
//  - Turned to landscape (the notch at the side): the canvas follows, and so does the safe area.
//  - A tap on the main menu's play button opens the level map; sound that the phone has stopped
//    comes back with the next touch.
//  - A hidden tab pauses the game and its sound at once, without a frame (a hidden tab runs
//    none); shown again, both go on.
// A screenshot of each orientation lands in OUTDIR. Returns the figures it saw.
const phoneSize = { width: 390, height: 844 }, phoneRatio = 3;
const notchPortrait = { top: 0, bottom: 34, left: 0, right: 0 };
const notchLandscape = { top: 0, bottom: 21, left: 47, right: 47 };

async function phoneStep() {
  const phoneProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'critters-phone-'));
  // The browsers' own policy for a page: sound waits for the user's first activation of the page
  // (in this Chromium, --autoplay-policy=user-gesture-required lets Web Audio start at once).
  const phoneBrowser = await launch(phoneProfile, 'document-user-activation-required');
  const seen = {};
  try {
    const page = await phoneBrowser.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => lines.push('page error: ' + e.message));
    const cdp = await page.createCDPSession();
    const turn = async (landscape) => {
      const notch = landscape ? notchLandscape : notchPortrait;
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: notch });
      await page.setViewport({
        width: landscape ? phoneSize.height : phoneSize.width, height: landscape ? phoneSize.width : phoneSize.height,
        deviceScaleFactor: phoneRatio, isMobile: true, hasTouch: true, isLandscape: landscape,
      });
      return notch;
    };
    // The page is read without a user gesture (puppeteer's evaluate would lend it one, and the
    // browser would then let the sound start on its own).
    const run = async (fn, ...args) => {
      const r = await cdp.send('Runtime.evaluate', { expression: `(${fn})(...${JSON.stringify(args)})`,
        returnByValue: true, awaitPromise: true, userGesture: false });
      if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
      return r.result.value;
    };
    const probe = (what, arg) => run((w, a) => window.crittersProbe[w](a), what, arg);
    const waitFor = async (what, test, seconds, arg) => {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const answer = await run((w, a) => window.crittersProbe && window.crittersProbe[w](a), what, arg)
          .catch(() => undefined);
        if (answer !== undefined && test(answer)) return answer;
        if (Date.now() > end) fail(`the phone: gave up waiting for ${what} ${arg || ''}: ${JSON.stringify(answer)}\n`
          + lines.slice(-20).join('\n'));
        await new Promise((r) => setTimeout(r, 200));
      }
    };
    const shown = (name, seconds = 60) => waitFor('widget', (r) => r !== null, seconds, name);
    const gone = (name, seconds = 60) => waitFor('widget', (r) => r === null, seconds, name);
    // The game's frames in a while, so a menu's opening animation has played.
    const settle = async (frames = 30) => {
      const until = (await run(() => window.crittersFrame())) + frames;
      const end = Date.now() + 120000;
      while ((await run(() => window.crittersFrame())) < until) {
        if (Date.now() > end) fail(`the phone: the game's frames stopped: ${lines.slice(-20).join('\n')}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    // The page as a player sees it: the canvas in CSS pixels, its pixels, the game's screen.
    const screen = () => run(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { css: [r.left, r.top, r.width, r.height], pixels: [c.width, c.height],
        viewport: [window.innerWidth, window.innerHeight], game: window.crittersProbe.screen() };
    });
    // A tap (a real touch through the browser, which lets the page start sound) on the middle
    // of a shown object.
    const tap = async (name) => {
      const r = await shown(name);
      const s = await screen();
      const scale = s.css[2] / s.game.width;
      await page.touchscreen.tap((r.x + r.width / 2) * scale, (s.game.height - r.y - r.height / 2) * scale);
    };
    const sound = () => run(() => {
      const ctx = AL.currentCtx;
      return { state: ctx.audioCtx.state, playing: ctx.sources.filter((x) => x && x.state === 0x1012).length,
        paused: ctx.sources.filter((x) => x && x.state === 0x1013).length };
    });
    // What the player should see of the game: the screen in pixels, at the capped ratio, with the
    // notch kept out of the safe area.
    const check = (s, ratio, notch, where) => {
      const [vw, vh] = s.viewport;
      if (s.css.join() !== [0, 0, vw, vh].join()) fail(`${where}: the canvas does not fill the ${vw}x${vh} page: ${s.css}`);
      const want = [Math.floor(vw * ratio), Math.floor(vh * ratio)];
      if (s.pixels.join() !== want.join()) fail(`${where}: the canvas has ${s.pixels} pixels, not ${want}`);
      if (s.game.width !== want[0] || s.game.height !== want[1]) fail(`${where}: the game draws ${s.game.width}x${s.game.height}, not ${want}`);
      const a = s.game.safeArea;
      const safe = [notch.left * ratio, notch.bottom * ratio, want[0] - (notch.left + notch.right) * ratio,
        want[1] - (notch.top + notch.bottom) * ratio].map(Math.round);
      if ([a.x, a.y, a.width, a.height].join() !== safe.join()) fail(`${where}: the game's safe area is ${JSON.stringify(a)}, not ${safe}`);
    };
    // Every button the player needs lies inside the safe area (`centre`: its middle, where a tap
    // goes, does).
    const reachable = async (names, s, where, centre = false) => {
      const a = s.game.safeArea;
      for (const name of names) {
        const r = await shown(name);
        const box = centre ? { x: r.x + r.width / 2, y: r.y + r.height / 2, width: 0, height: 0 } : r;
        if (box.x < a.x - 0.5 || box.y < a.y - 0.5 || box.x + box.width > a.x + a.width + 0.5
          || box.y + box.height > a.y + a.height + 0.5)
          fail(`${where}: ${name} ${JSON.stringify(r)} reaches out of the safe area ${JSON.stringify(a)}`);
      }
    };
    const menuButtons = ['MenuCanvas/MenuMain/Buttons/Play', 'HeaderCanvas/Header/Options'];

    // 1. Portrait, first start, High quality.
    let notch = await turn(false);
    await page.goto(`${base}/?args=--scene%20Menu`, { waitUntil: 'load' });
    await shown('MenuCanvas/MenuMain/Buttons/Play', 120);
    await settle();
    await page.screenshot({ path: path.join(outDir, 'phone-portrait.png') });
    let s = await screen();
    if (s.game.quality !== 2) fail(`the phone starts at quality ${s.game.quality}, not High`);
    check(s, 3, notch, 'portrait at High');
    await reachable(menuButtons, s, 'portrait');
    seen.portrait = { pixels: s.pixels, safeArea: s.game.safeArea };

    // 2. The first touch starts the sound: the first start asks about personalised ads.
    const before = await sound();
    if (before.state === 'running') fail('the sound runs before any touch: the browser did not hold it back');
    const noAds = 'Dialog(Clone)/Panel/ButtonRight/Button';
    await reachable([noAds, 'Dialog(Clone)/Panel/ButtonLeft/Button'], s, 'portrait');
    await tap(noAds);
    for (let i = 0; i < 50 && (await sound()).state !== 'running'; ++i) await new Promise((r) => setTimeout(r, 200));
    if ((await sound()).state !== 'running') fail(`the sound does not start after a tap: ${JSON.stringify(await sound())}`);
    seen.sound = { beforeTap: before.state, afterTap: (await sound()).state };
    await gone('Dialog(Clone)/Panel');
    await tap('HeaderCanvas/Header/Options');

    // 3. Low quality: one pixel to a CSS pixel.
    await shown('MenuCanvas/MenuOptions/Quality');
    await settle();
    await tap('MenuCanvas/MenuOptions/Quality');
    await waitFor('screen', (g) => g.quality === 0, 30);
    await settle(5);
    s = await screen();
    check(s, 1, notch, 'portrait at Low');
    seen.portraitLow = { pixels: s.pixels, safeArea: s.game.safeArea };
    await tap('MenuCanvas/MenuOptions/Back');
    await gone('MenuCanvas/MenuOptions');
    await shown('MenuCanvas/MenuMain/Buttons/Play');
    await settle();

    // 4. Landscape.
    notch = await turn(true);
    await settle();
    await page.screenshot({ path: path.join(outDir, 'phone-landscape.png') });
    s = await screen();
    check(s, 1, notch, 'landscape at Low');
    await reachable(menuButtons, s, 'landscape');
    seen.landscape = { pixels: s.pixels, safeArea: s.game.safeArea };

    // 5. The play button opens the level map; the sound is playing by now.
    await tap('MenuCanvas/MenuMain/Buttons/Play');
    await shown('MenuCanvas/MenuLevel', 30);
    await gone('MenuCanvas/MenuMain', 30);
    await settle();
    await page.screenshot({ path: path.join(outDir, 'phone-levelmap.png') });
    s = await screen();
    await reachable(['HeaderCanvas/Header/Options'], s, 'the level map');
    // The map's back button is laid out near the corner, partly in a side notch's band.
    await reachable(['MenuCanvas/MenuLevel/ButtonBack'], s, 'the level map', true);
    const playing = await sound();
    if (playing.state !== 'running' || playing.playing === 0) fail(`no sound plays after the taps: ${JSON.stringify(playing)}`);
    // A phone stops the sound now and then (a call, another app's sound): the next touch brings
    // it back.
    await run(() => AL.currentCtx.audioCtx.suspend());
    if ((await sound()).state !== 'suspended') fail('the sound cannot be stopped as a phone would');
    await tap('MenuCanvas/MenuLevel/Title');
    for (let i = 0; i < 50 && (await sound()).state !== 'running'; ++i) await new Promise((r) => setTimeout(r, 200));
    if ((await sound()).state !== 'running') fail(`a touch does not bring the stopped sound back: ${JSON.stringify(await sound())}`);

    // 6. Hidden: the browser runs no frames, yet the game pauses, and its sound with it.
    await run(() => {
      Browser.mainLoop.pause();
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const hidden = { game: await probe('screen'), sound: await sound() };
    if (!hidden.game.paused) fail('a hidden tab does not pause the game');
    if (hidden.sound.playing !== 0) fail(`sound goes on in a hidden tab: ${JSON.stringify(hidden.sound)}`);
    await run(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
      Browser.mainLoop.resume();
    });
    const back = { game: await probe('screen'), sound: await sound() };
    if (back.game.paused) fail('the game stays paused when the tab is shown again');
    if (back.sound.playing === 0) fail(`the sound does not go on when the tab is shown again: ${JSON.stringify(back.sound)}`);
    await settle(5);
    seen.hidden = { paused: hidden.game.paused, playing: hidden.sound.playing, playingAgain: back.sound.playing };
    const errors = lines.filter((l) => l.startsWith('page error'));
    if (errors.length) fail(`the phone's page failed:\n${errors.join('\n')}`);
    // The game's own errors are shown, not judged here.
    seen.gameErrors = lines.filter((l) => l.startsWith('[error]'));
    // A WebGL error means a draw the browser dropped.
    const webgl = lines.filter((l) => /GL_INVALID|WebGL: /.test(l));
    if (webgl.length) fail(`the phone's page drew with WebGL errors:\n${webgl.join('\n')}`);
    return seen;
  } finally {
    await phoneBrowser.close().catch(() => {});
    fs.rmSync(phoneProfile, { recursive: true, force: true });
  }
}

// The desktop build's time a frame for frames [from, to) of the same replay of Level_4, drawn in a
// 1280x720 window under Xvfb: two runs, to `from` and to `to`, so that starting up drops out.
function desktopStep(exe, [from, to]) {
  let renderer = '';
  const run = (frames) => {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'critters-desktop-'));
    try {
      const started = process.hrtime.bigint();
      const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', exe, '--scene', 'Level_4', '--replay', replayFile,
        '--screenshot', path.join(data, 'last.png'), '--frames', String(frames), '--data-dir', data], {
        encoding: 'utf8', env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', SDL_AUDIODRIVER: 'dummy', ALSOFT_DRIVERS: 'null' },
      });
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      if (r.status !== 0) fail(`the desktop build failed (${r.status}): ${r.stderr || r.error}`);
      renderer = ((r.stdout + r.stderr).match(/GameWindow: [^\n]*OpenGL[^\n]*/) || [''])[0];
      return ms;
    } finally {
      fs.rmSync(data, { recursive: true, force: true });
    }
  };
  const short = run(Math.max(1, from)), long = run(to);
  return { frameMs: +((long - short) / (to - Math.max(1, from))).toFixed(2), renderer };
}

// Level_4 by touch, then the stored star after a reload.
async function levelStep(browser) {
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
  const frameStart = await page.evaluate(() => [performance.now(), window.crittersFrame(), window.crittersFrameWork.ms,
    window.crittersFrameWork.frames]);
  const log = await waitForLog(page, /\b(won|lost) \d+\/\d+/, 600);
  const frameEnd = await page.evaluate(() => [performance.now(), window.crittersFrame(), window.crittersFrameWork.ms,
    window.crittersFrameWork.frames]);
  // Frame time: from one shown frame to the next; the game's part of it: its own work in the frame.
  figures.frameMs = +((frameEnd[0] - frameStart[0]) / Math.max(1, frameEnd[1] - frameStart[1])).toFixed(2);
  figures.frameWorkMs = +((frameEnd[2] - frameStart[2]) / Math.max(1, frameEnd[3] - frameStart[3])).toFixed(2);
  figures.frames = [frameStart[1], frameEnd[1]];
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
}

const browser = await launch(profile, 'no-user-gesture-required');
try {
  // `phone` as the fifth argument runs the phone alone.
  if (only !== 'phone') await levelStep(browser);
  await browser.close();
  if (process.env.CRITTERS_DESKTOP && figures.frames) figures.desktop = desktopStep(process.env.CRITTERS_DESKTOP, figures.frames);

  // 3. The phone, in a browser of its own that holds sound back until the player touches the page.
  fs.mkdirSync(outDir, { recursive: true });
  figures.phone = await phoneStep();
  process.stdout.write(JSON.stringify(figures) + '\n');
} catch (e) {
  process.stderr.write(`test-web: ${e.message}\n`);
  process.exitCode = 1;
} finally {
  await browser.close().catch(() => {});
  fs.rmSync(profile, { recursive: true, force: true });
}
