// Plays the browser build in Debian's chromium, in a phone-sized touch context (390 x 844), as a
// player would: splash, hub, chapter 1, level 1 launched until its end panel, a drop level by
// touch and release, a paddle level by a held moving touch, progress kept over a reload and a
// browser restart, a damaged store set aside, a link opening a new page (caught, not followed);
// on the way, the page itself: sound held until the first touch, turning the phone, full screen
// from the hub, no zoom, scroll or context menu from touches; the loading bar, a failed download
// and its Retry; back inside a level, no Quit, the still hub's frames, the bands; the service
// worker's offline start and what keeps the page from being installed; what the page tells
// assistive technology.
// It measures, from the browser, the first frame after navigation, the frame interval and the
// script time per frame over 600 frames in level 1, and the bytes transferred.
//
//   node web/test/test-web.mjs BUILD_WEB_DIR
//
// Screenshots of every step go to BUILD_WEB_DIR/test-shots/, the figures to
// BUILD_WEB_DIR/web-figures.json. The game's state is read with its console (docs/console.md)
// through Module.pinfall.console; every touch goes through the browser's touch events.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const buildDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const shots = path.join(buildDir, 'test-shots');
const CHROMIUM = process.env.PINFALL_CHROMIUM || '/usr/bin/chromium';
const VIEW = { width: 390, height: 844 };
// The play-through runs at pixel ratio 1: WebGL is drawn on the CPU here, and at ratio 2 a 2-core
// machine spends about 40 ms of processor time on each frame in the browser alone. A second, short
// visit at ratio 3 (a phone's) checks the sharp canvas and reports its frame figures.
const DPR = 1;
const PHONE_DPR = 3;
const drawnRatio = (dpr) => Math.min(dpr, 2);  // the page draws at most at ratio 2 (web/library.js)
const REF_W = 720, REF_H = 1280;
// The targets the page must hold on localhost.
const TARGET = { firstFrameMs: 1000, frameP95Ms: 18, transferBytes: 4 * 1000 * 1000 };

fs.rmSync(shots, { recursive: true, force: true });
fs.mkdirSync(shots, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfall-web-'));

let passed = 0, failed = 0;
const figures = {};
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

// Timings depend on the machine and on what else runs on it, so a missed timing target is
// reported, not failed; PINFALL_WEB_TARGETS=hold (make bench-web) holds them as checks.
const holdTargets = process.env.PINFALL_WEB_TARGETS === 'hold';
let missed = 0;
const goals = [];  // every figure with a goal, for the summary at the end
function target(name, ok, measured, goal, more = '') {
  goals.push({ name, ok, measured, goal });
  const detail = `${measured} (goal ${goal})${more ? '; ' + more : ''}`;
  if (holdTargets) return check(name, ok, detail);
  if (!ok) missed++;
  console.log(`${ok ? 'ok  ' : 'MISS'} ${name}: ${detail}`);
  return ok;
}
// A figure with a goal that every run holds (a check), listed in the summary as well.
function held(name, ok, measured, goal) {
  goals.push({ name, ok, measured, goal });
  return check(name, ok, `${measured} (goal ${goal})`);
}
// PINFALL_WEB_ONLY=fast3g measures the slow network alone (a quick look at the download's figures).
const only = process.env.PINFALL_WEB_ONLY || '';

// ---------------------------------------------------------------- the server

function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(root, 'web/serve.py'), buildDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    p.on('error', reject);
    p.on('exit', (code) => reject(new Error('the server stopped: ' + code)));
    p.stdout.on('data', (d) => {
      const m = /serving (\S+)/.exec(String(d));
      if (m) resolve({ url: m[1], stop: () => { p.removeAllListeners('exit'); p.kill(); } });
    });
  });
}

// ---------------------------------------------------------------- the page

async function launch(dpr = DPR, dir = profile, more = {}) {
  const ctx = await chromium.launchPersistentContext(dir, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: more.viewport || VIEW,
    serviceWorkers: more.serviceWorkers || 'allow',
    deviceScaleFactor: dpr,
    hasTouch: true,
    isMobile: true,
    // As on a phone, sound waits for a gesture. WebGL runs on the CPU here (no GPU).
    args: ['--autoplay-policy=document-user-activation-required', '--enable-unsafe-swiftshader'],
  });
  const page = ctx.pages()[0] || (await ctx.newPage());
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.log('page console: ' + m.text()); });
  return { ctx, page };
}

// Where a canvas object of a scene sits, in reference pixels (origin bottom-left), from the scene
// file the page has: its position plus its parents', each scaled by the parents' scales. An object
// listed at the top with a "parent" path is a child of that object.
const sceneCache = new Map();
function at(scene, objectPath) {
  if (!sceneCache.has(scene)) {
    // The splash's scene is in the first package (data/files), the others in the parts.
    const file = fs.readdirSync(path.join(buildDir, 'data'), { recursive: true }).map((f) => path.join(buildDir, 'data', f))
      .find((f) => f.endsWith(path.join('scenes', scene + '.json')));
    sceneCache.set(scene, JSON.parse(fs.readFileSync(file, 'utf8')));
  }
  const top = sceneCache.get(scene).objects;
  let list = top.filter((o) => !o.parent), x = 0, y = 0, sx = 1, sy = 1, here = '';
  for (const name of objectPath.split('/')) {
    const o = list.find((c) => c.name === name);
    if (!o) throw new Error(`no ${objectPath} in ${scene}`);
    const pos = o.pos || [0, 0], sc = o.scale || [1, 1];
    x += pos[0] * sx; y += pos[1] * sy;
    sx *= sc[0]; sy *= sc[1];
    here = here ? here + '/' + name : name;
    list = (o.children || []).concat(top.filter((c) => c.parent === here));
  }
  return [x, y];
}

// Reference pixels (origin bottom-left) to the page's CSS pixels, through the letterbox.
async function toPage(page, x, y) {
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.clientWidth, h: c.clientHeight };
  });
  const s = Math.min(box.w / REF_W, box.h / REF_H);
  return { x: (box.w - REF_W * s) / 2 + x * s, y: (box.h - REF_H * s) / 2 + (REF_H - y) * s };
}

const con = (page, line) => page.evaluate((l) => Module.pinfall.console(l), line);
const json = async (page, line) => JSON.parse(await con(page, line));

// Waits (on the page's animation frames) until console command `line` answers `want`.
async function until(page, line, want, timeout = 20000) {
  try {
    await page.waitForFunction(([l, w]) => Module.pinfall && Module.pinfall.firstFrameMs &&
      Module.pinfall.console(l) === w, [line, want], { timeout, polling: 'raf' });
    return true;
  } catch (e) {
    return false;
  }
}
// Waits for N more frames of the game.
async function frames(page, n) {
  const start = await page.evaluate(() => Module.pinfall.frames.count);
  await page.waitForFunction(([s, k]) => Module.pinfall.frames.count >= s + k, [start, n], { polling: 'raf', timeout: 60000 });
}
async function shot(page, name) {
  await page.screenshot({ path: path.join(shots, name + '.png') });
}
async function tap(page, x, y) {
  if (Array.isArray(x)) [x, y] = x;
  const p = await toPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}
// A held touch: began, moved, ended through the browser's touch input (CDP).
async function touch(page, cdp, type, x, y) {
  const p = await toPage(page, x, y);
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
}
async function loaded(page) {
  await page.waitForFunction(() => window.Module && Module.pinfall && Module.pinfall.firstFrameMs, null, { timeout: 30000 });
}
// Waits until the store's files are copied to IndexedDB (no copy running or waiting).
async function saved(page) {
  await page.waitForFunction(() => {
    const s = Module.pinfallStore;
    return s && s.loaded && !s.busy && !s.again && s.copies > 0;
  }, null, { timeout: 10000, polling: 'raf' });
}
const ended = async (page) => (await con(page, 'get UIManager.winner.active')) === 'true' ||
  (await con(page, 'get UIManager.gameover.active')) === 'true';
async function untilEnded(page, timeout = 30000) {
  try {
    await page.waitForFunction(() => Module.pinfall.console('get UIManager.winner.active') === 'true' ||
      Module.pinfall.console('get UIManager.gameover.active') === 'true', null, { timeout, polling: 'raf' });
    return true;
  } catch (e) {
    return false;
  }
}

// One pixel of the page as the screen shows it, [r, g, b]: a 1 x 1 screenshot, whose PNG holds
// one row of one pixel after its filter byte (every filter leaves a lone pixel as it is).
async function pixel(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, scale: 'css' });
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const len = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const row = zlib.inflateSync(Buffer.concat(chunks));
  return [row[1], row[2], row[3]];
}
// The animation frames in which the page drew anything into the canvas over `ms` of its own time
// (counted at WebGL's draw calls, not from what the game says), and the game frames run.
async function drawnFrames(page, ms) {
  return page.evaluate((span) => new Promise((resolve) => {
    const gl = window.GLctx, stamps = new Set();
    const names = ['drawArrays', 'drawElements', 'clear'];
    const kept = names.map((n) => gl[n]);
    names.forEach((n, i) => { gl[n] = function () { stamps.add(document.timeline.currentTime); return kept[i].apply(this, arguments); }; });
    const frames0 = Module.pinfall.frames.count, t0 = performance.now();
    setTimeout(() => {
      names.forEach((n, i) => { gl[n] = kept[i]; });
      resolve({ drawn: stamps.size, frames: Module.pinfall.frames.count - frames0, seconds: (performance.now() - t0) / 1000 });
    }, span);
  }), ms);
}
const shown = (page, sel) => page.evaluate((q) => { const e = document.querySelector(q); return !!e && getComputedStyle(e).display !== 'none'; }, sel);
async function tapElement(page, sel) {
  const b = await page.locator(sel).boundingBox();
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * (sorted.length - 1) + 0.5))];
}
// Frame interval and script time over the last n frames the page recorded.
async function frameFigures(page, n) {
  const f = await page.evaluate((k) => {
    const fr = Module.pinfall.frames, N = fr.at.length, at = [], script = [];
    for (let i = fr.count - k; i < fr.count; i++) { at.push(fr.at[i % N]); script.push(fr.script[i % N]); }
    return { at, script };
  }, n + 1);
  const gaps = [];
  for (let i = 1; i < f.at.length; i++) gaps.push(f.at[i] - f.at[i - 1]);
  gaps.sort((a, b) => a - b);
  const script = f.script.slice(1).sort((a, b) => a - b);
  const r = (v) => Math.round(v * 100) / 100;
  return {
    frames: gaps.length,
    intervalP50Ms: r(percentile(gaps, 0.5)), intervalP95Ms: r(percentile(gaps, 0.95)),
    scriptP50Ms: r(percentile(script, 0.5)), scriptP95Ms: r(percentile(script, 0.95)),
    scriptMeanMs: r(script.reduce((a, b) => a + b, 0) / script.length),
  };
}

const cdps = new WeakMap();
async function cdpOf(page) {
  if (!cdps.has(page)) cdps.set(page, await page.context().newCDPSession(page));
  return cdps.get(page);
}

// From the splash to chapter 1's board as a player goes there: the splash tapped (on a spot the
// hub leaves empty) every quarter second until the hub shows, then chapter 1 every half second
// until its board opens. Answers how many taps chapter 1 took (0: the board never opened).
async function toBoard(page) {
  const spot = await toPage(page, 360, 1000);
  for (let i = 0; i < 360 && !(await page.evaluate(() => Module.pinfall.sceneAt.main_level)); i++) {
    await page.touchscreen.tap(spot.x, spot.y);
    await page.waitForFunction(() => Module.pinfall.sceneAt.main_level, null, { timeout: 250, polling: 50 }).catch(() => {});
  }
  // A player sees the hub once its first frame is on the screen (a tap in the very frame a scene
  // opens comes before its buttons are set up, and is lost).
  await frames(page, 2);
  for (let taps = 1; taps <= 60; taps++) {
    await tap(page, at('main_level', 'Canvas/Main/Chapter1'));
    if (await page.waitForFunction(() => Module.pinfall.console('get menu_mainlevel.panel.active') === 'true',
      null, { timeout: 500, polling: 50 }).then(() => true, () => false)) return taps;
  }
  return 0;
}

// ---------------------------------------------------------------- the run

// The loading bar, a failed download and Retry, in a profile of their own with no service worker
// (which would serve the files from its cache): each file in turn fails once, by a network error
// or an error status; the page must say so plainly, and Retry must then play.
async function downloads(base) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfall-web-load-'));
  const { ctx, page } = await launch(DPR, dir, { serviceWorkers: 'block' });
  try {
    // The data is held back until the bar has been seen moving with the script and the wasm.
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route('**/pinfall.data*', async (route) => { await held; await route.continue(); });
    await page.goto(base);
    const moving = await page.waitForFunction(() => {
      const p = document.querySelector('[role=progressbar]');
      return p && +p.getAttribute('aria-valuenow') > 0 && getComputedStyle(document.getElementById('loading')).display !== 'none';
    }, null, { timeout: 20000 }).then(() => true, () => false);
    const bar = await page.evaluate(() => {
      const p = document.querySelector('[role=progressbar]');
      return { now: p.getAttribute('aria-valuenow'), text: p.getAttribute('aria-valuetext') };
    });
    check('one loading bar over every byte, a progressbar that moves before the data comes', moving, JSON.stringify(bar));
    await shot(page, '00-loading');
    release();
    await loaded(page);
    await page.unroute('**/pinfall.data*');
    const failures = [
      { file: 'pinfall.wasm', how: 'a network error', answer: (route) => route.abort('failed') },
      { file: 'pinfall.data', how: 'status 503', answer: (route) => route.fulfill({ status: 503, body: 'busy' }) },
      // The hub's part fails while the splash shows.
      { file: 'pinfall-hub.data', how: 'a network error', answer: (route) => route.abort('failed') },
    ];
    for (const f of failures) {
      let failed = 0;
      await page.route(`**/${f.file}*`, (route) => (failed++ === 0 ? f.answer(route) : route.continue()));
      await page.reload();
      const shows = await page.waitForFunction(() => getComputedStyle(document.getElementById('problem')).display !== 'none',
        null, { timeout: 20000 }).then(() => true, () => false);
      const text = await page.evaluate(() => document.getElementById('problem-text').textContent);
      const barGone = !(await shown(page, '#loading'));
      check(`${f.file} failing with ${f.how}: a plain message and Retry`, shows && barGone && /could not be downloaded/.test(text) &&
        await shown(page, '#retry'), text);
      await shot(page, `00-failed-${f.file.replace('.', '-')}`);
      await tapElement(page, '#retry');
      const plays = await page.waitForFunction(() => Module.pinfall && Module.pinfall.firstFrameMs, null, { timeout: 30000 }).then(() => true, () => false);
      let hub = false;
      if (plays) {
        await frames(page, 5);
        await page.touchscreen.tap(VIEW.width / 2, VIEW.height / 2);
        hub = await until(page, 'scene', '"main_level"');
      }
      check(`after ${f.file} failed, Retry plays`, plays && hub && failed === 2, `${failed} requests`);
      await page.unroute(`**/${f.file}*`);
    }

    // A tap on a level whose chapter is not in yet: a short wait at the foot of the screen, and
    // the level once its part comes. A chapter that fails in the background is fetched again when
    // a tap needs it; failing then too, the page says so, and Retry plays the level.
    const chapter = '**/pinfall-chapter1.data*';
    const waitShows = () => page.waitForFunction(() => {
      const l = document.getElementById('loading');
      return getComputedStyle(l).display !== 'none' && l.classList.contains('docked') && /Loading the levels/.test(l.textContent);
    }, null, { timeout: 10000 }).then(() => true, () => false);
    const toLevel1 = async () => {
      await loaded(page);
      const board = await toBoard(page);
      await frames(page, 10);
      await tap(page, at('main_level', 'Canvas/Main/Page1/Level1'));
      return board > 0;
    };
    let letGo;
    const holding = new Promise((r) => { letGo = r; });
    await page.route(chapter, async (route) => { await holding; await route.continue(); });
    await page.reload();
    const onBoard = await toLevel1();
    const waits = await waitShows();
    const stays = (await con(page, 'scene')) === '"main_level"';
    await shot(page, '00-level-waits');
    letGo();
    check('a tap on a level still on its way waits at the foot of the screen, then plays', onBoard && waits && stays &&
      await until(page, 'scene', '"level1"', 20000), `board ${onBoard}, wait ${waits}, hub kept ${stays}`);
    await page.unroute(chapter);
    let asked = 0;
    await page.route(chapter, (route) => (asked++ < 2 ? route.abort('failed') : route.continue()));
    await page.reload();
    await toLevel1();
    const told = await page.waitForFunction(() => getComputedStyle(document.getElementById('problem')).display !== 'none',
      null, { timeout: 20000 }).then(() => true, () => false);
    const text = await page.evaluate(() => document.getElementById('problem-text').textContent);
    if (told) await tapElement(page, '#retry');
    check('a chapter that failed in the background and again when needed: a message, and Retry plays the level',
      told && /could not be downloaded/.test(text) && await until(page, 'scene', '"level1"', 20000) && asked === 3, `${asked} requests; ${text}`);
    await page.unroute(chapter);
  } finally {
    await ctx.close().catch(() => {});
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The files the page was built with (web/make_page.py writes them into index.html).
function buildList() {
  const page = fs.readFileSync(path.join(buildDir, 'index.html'), 'utf8');
  const m = /var BUILD = (\{.*\});$/m.exec(page);
  return JSON.parse(m[1]);
}

// A phone on a slow network (CDP's Fast 3G: 1.44 Mbit/s down, 562.5 ms round trip), from a
// fresh profile, a player tapping as soon as anything shows: the first frame; the hub after a tap
// on the splash (tapped every quarter second until it comes); the hub answering a tap (chapter 1's
// board open); level 1 after a tap on the board; the bytes before the first frame and in all;
// and a second visit served by the service worker. Held by make bench-web.
const FAST3G = { offline: false, latency: 562.5, downloadThroughput: 1.44e6 / 8, uploadThroughput: 0.675e6 / 8 };
const SLOW = { firstFrameMs: 6000, hubAnswerMs: 8000, secondVisitMs: 1000, beforeFirstBytes: 1.5e6, allBytes: 4e6 };
async function slowNetwork(base) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfall-web-3g-'));
  const { ctx, page } = await launch(DPR, dir);
  const out = {};
  const build = buildList();
  try {
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', FAST3G);
    await page.goto(base, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.Module && Module.pinfall && Module.pinfall.firstFrameMs, null, { timeout: 90000, polling: 50 });
    const sceneAt = (name) => page.evaluate((n) => Module.pinfall.sceneAt[n] || 0, name);
    out.chapterTaps = await toBoard(page);
    out.hubAnswerMs = out.chapterTaps ? Math.round(await page.evaluate(() => performance.now())) : null;
    out.hubMs = Math.round(await sceneAt('main_level'));
    // A level whose data is not in yet shows a short wait, then plays.
    await page.waitForTimeout(300);  // the board's opening
    await tap(page, at('main_level', 'Canvas/Main/Page1/Level1'));
    const level = await page.waitForFunction(() => Module.pinfall.sceneAt.level1, null, { timeout: 60000, polling: 50 }).then(() => true, () => false);
    out.level1Ms = level ? Math.round(await sceneAt('level1')) : null;
    const f = await page.evaluate(() => {
      const first = Module.pinfall.firstFrameMs, nav = performance.getEntriesByType('navigation')[0];
      let before = nav.transferSize, all = nav.transferSize;
      for (const e of performance.getEntriesByType('resource')) {
        all += e.transferSize;
        if (e.responseEnd <= first) before += e.transferSize;
      }
      return { firstFrameMs: Math.round(first), beforeFirstBytes: before, allBytes: all };
    });
    Object.assign(out, f);
    // The second visit: the service worker has this version once it is ready and holds every file.
    const cached = Object.keys(build.files).length + 7;
    await page.evaluate(async (n) => {
      await navigator.serviceWorker.ready;
      for (let i = 0; i < 1200; i++) {
        const keys = await caches.keys();
        const c = keys.length ? await caches.open(keys[0]) : null;
        if (c && (await c.keys()).length >= n) return;
        await new Promise((r) => setTimeout(r, 100));
      }
    }, cached);
    out.allBytes = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return performance.getEntriesByType('resource').reduce((a, e) => a + e.transferSize, nav.transferSize);
    });
    await page.reload({ waitUntil: 'commit' });
    await page.waitForFunction(() => window.Module && Module.pinfall && Module.pinfall.firstFrameMs, null, { timeout: 30000, polling: 50 });
    out.secondVisitMs = Math.round(await page.evaluate(() => Module.pinfall.firstFrameMs));
  } finally {
    await ctx.close().catch(() => {});
    fs.rmSync(dir, { recursive: true, force: true });
  }
  // What gzip alone would move (a server without Brotli): the page, and the files the first frame
  // waits for (the script, the wasm and the splash's data), then the rest.
  const gz = (n) => { try { return fs.statSync(path.join(buildDir, n + '.gz')).size; } catch (e) { return 0; } };
  const first = ['pinfall.js', 'pinfall.wasm', 'pinfall.data'];
  out.beforeFirstGzipBytes = ['index.html'].concat(first).reduce((a, n) => a + gz(n), 0);
  out.allGzipBytes = Object.keys(build.files).filter((n) => !first.includes(n)).reduce((a, n) => a + gz(n), out.beforeFirstGzipBytes);
  figures.fast3g = out;
  const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
  const ms = (n) => (n === null ? 'none' : `${n} ms`);
  target('Fast 3G: first frame', out.firstFrameMs <= SLOW.firstFrameMs, ms(out.firstFrameMs), `<= ${SLOW.firstFrameMs} ms`);
  target('Fast 3G: the hub answers a tap (chapter 1\'s board open)', out.hubAnswerMs !== null && out.hubAnswerMs <= SLOW.hubAnswerMs,
    ms(out.hubAnswerMs), `<= ${SLOW.hubAnswerMs} ms`, `the hub shown at ${ms(out.hubMs)}, level 1 at ${ms(out.level1Ms)}`);
  target('Fast 3G: a second visit from the service worker', out.secondVisitMs <= SLOW.secondVisitMs, ms(out.secondVisitMs), `<= ${SLOW.secondVisitMs} ms`);
  target('Fast 3G: bytes before the first frame', out.beforeFirstBytes <= SLOW.beforeFirstBytes,
    `${mb(out.beforeFirstBytes)} moved (Brotli), ${mb(out.beforeFirstGzipBytes)} with gzip`, '<= 1.50 MB');
  target('Fast 3G: bytes in all', out.allBytes <= SLOW.allBytes, `${mb(out.allBytes)} moved, ${mb(out.allGzipBytes)} with gzip`, '<= 4.00 MB');
}

// What web/serve.py answers: the encoding the browser takes, its Vary, ETag and Last-Modified,
// 304 for what the browser has, and a long life only for versioned URLs.
async function serverHeaders(base) {
  const page = fs.readFileSync(path.join(buildDir, 'index.html'), 'utf8');
  const wasm = /"pinfall\.wasm": \{"url": "([^"]+)"/.exec(page)[1];
  const get = (url, headers = {}) => fetch(new URL(url, base), { headers });
  const first = await get(wasm, { 'Accept-Encoding': 'gzip, br' });
  const etag = first.headers.get('etag'), modified = first.headers.get('last-modified');
  const cases = [
    { what: 'Brotli first', res: first, status: 200, enc: 'br', cache: /immutable/ },
    { what: 'gzip alone', res: await get(wasm, { 'Accept-Encoding': 'gzip' }), status: 200, enc: 'gzip' },
    { what: 'neither: as it is', res: await get(wasm, { 'Accept-Encoding': 'identity' }), status: 200, enc: null },
    { what: 'its ETag again: 304', res: await get(wasm, { 'Accept-Encoding': 'gzip, br', 'If-None-Match': etag }), status: 304 },
    { what: 'not modified since: 304', res: await get(wasm, { 'Accept-Encoding': 'gzip, br', 'If-Modified-Since': modified }), status: 304 },
    { what: 'another encoding\'s ETag: 200', res: await get(wasm, { 'Accept-Encoding': 'gzip', 'If-None-Match': etag }), status: 200, enc: 'gzip' },
    { what: 'the page: asked about each time', res: await get('./', { 'Accept-Encoding': 'br' }), status: 200, enc: 'br', cache: /no-cache/ },
  ];
  const bad = cases.filter((c) => c.res.status !== c.status || (c.status === 200 && (c.res.headers.get('content-encoding') || null) !== c.enc) ||
    !c.res.headers.get('etag') || !c.res.headers.get('last-modified') || !/Accept-Encoding/.test(c.res.headers.get('vary') || '') ||
    (c.cache && !c.cache.test(c.res.headers.get('cache-control') || '')));
  check('the server: Brotli or gzip as taken, Vary, ETag, Last-Modified, 304, versioned files kept',
    bad.length === 0 && !!etag && !!modified, bad.map((c) => `${c.what}: ${c.res.status} ${c.res.headers.get('content-encoding')}`).join('; '));
}

const server = await serve();
const base = server.url;
try {
  if (!only) {
    await serverHeaders(base);
    await downloads(base);
  }
} catch (e) {
  check('the download checks finished', false, e.stack || String(e));
}
try {
  await slowNetwork(base);
} catch (e) {
  check('the slow-network run finished', false, e.stack || String(e));
}
let { ctx, page } = only ? {} : await launch();
try {
  if (only) throw 'only';
  // Nothing leaves this machine: any other address is answered by the test itself.
  const outside = [];
  const catchOutside = async (c) => c.route((u) => !String(u).startsWith(base), (route) => {
    outside.push(route.request().url());
    return route.fulfill({ status: 204, body: '' });
  });
  await catchOutside(ctx);

  // --- splash. Until the first touch nothing runs script in the page (the test's own calls would
  // count as a gesture and let the sound start): the page's console says when it is ready.
  const logged = [];
  page.on('console', (m) => logged.push(m.text()));
  const said = (re) => new Promise((resolve) => {
    const look = () => logged.some((t) => re.test(t));
    if (look()) return resolve(true);
    const timer = setTimeout(() => resolve(false), 30000);
    page.on('console', function seen() { if (look()) { clearTimeout(timer); page.off('console', seen); resolve(true); } });
  });
  await page.goto(base);
  await said(/^pinfall: first frame/);
  const soundBefore = (/sound (\w+)/.exec(logged.find((t) => /^pinfall: first frame/.test(t)) || '') || [])[1];
  check('splash shows', logged.includes('pinfall: scene splash'));
  const told = await page.evaluate(() => {
    const c = document.getElementById('canvas'), live = document.querySelector('[aria-live]#live');
    return { role: c.getAttribute('role'), label: c.getAttribute('aria-label') || '', live: live ? live.textContent : null };
  });
  check('assistive technology: the canvas has a role and a label, a live region names the scene',
    !!told.role && told.label.length > 10 && /Pinfall/.test(told.live || ''), JSON.stringify(told));
  await shot(page, '01-splash');
  // The canvas is the viewport; the first tap lands on the splash.
  const s0 = Math.min(VIEW.width / REF_W, VIEW.height / REF_H);
  await page.touchscreen.tap(VIEW.width / 2, (VIEW.height - REF_H * s0) / 2 + 640 * s0);
  const started = await said(/^pinfall: sound running/);
  check('sound waits for the first touch, then plays', soundBefore === 'suspended' && started,
    `${soundBefore} -> ${started ? 'running' : 'still ' + soundBefore}`);
  await loaded(page);
  const first = await page.evaluate(() => Module.pinfall.firstFrameMs);
  figures.firstFrameMs = Math.round(first);
  target('localhost: first frame after navigation', first <= TARGET.firstFrameMs, `${Math.round(first)} ms`, `<= ${TARGET.firstFrameMs} ms`);
  await said(/^pinfall: every part is in/);
  const sizes = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const out = { 'index.html': nav ? nav.transferSize : 0 };
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.split('/').pop().split('?')[0];
      if (/^pinfall(-\w+)?\.(js|wasm|data)$/.test(name)) out[name] = e.transferSize;
    }
    return out;
  });
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  figures.transferBytes = sizes;
  figures.transferTotalBytes = total;
  check('page, script, wasm, data and every part arrive', Object.keys(buildList().files).every((k) => sizes[k] > 0), JSON.stringify(sizes));
  check('download size', total <= TARGET.transferBytes, `${(total / 1e6).toFixed(2)} MB transferred (target <= 4 MB)`);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, scrollH: document.documentElement.scrollHeight };
  });
  check('canvas fills the viewport, drawn at the device pixel ratio (at most 2)',
    canvas.cw === VIEW.width && canvas.ch === VIEW.height && canvas.w === VIEW.width * drawnRatio(DPR) && canvas.h === VIEW.height * drawnRatio(DPR),
    JSON.stringify(canvas));

  // --- the tap reached the hub
  check('a tap on the splash goes on to the hub', await until(page, 'scene', '"main_level"'));
  await frames(page, 10);
  await shot(page, '02-hub');
  // The bands above and below the 9:16 screen show the hub's own background, not black.
  const lb = Math.min(VIEW.width / REF_W, VIEW.height / REF_H), band = (VIEW.height - REF_H * lb) / 2;
  const bands = [await pixel(page, VIEW.width / 2, band / 2), await pixel(page, 20, VIEW.height - band / 2)];
  check('the portrait bands are filled with the scene\'s background', band > 20 && bands.every((c) => c[0] + c[1] + c[2] > 120),
    `${Math.round(band)} px bands: ${JSON.stringify(bands)}`);
  // --- the still hub: once nothing has been touched for a moment it draws at most 15 frames a
  // second (its one fading label), counted at the canvas's draw calls.
  // (It has settled once its loop has slept ten times: the loop sleeps only on a calm screen.)
  const slept = await page.evaluate(() => (Module.pinfallLoop ? Module.pinfallLoop.sleeps : 0));
  await page.waitForFunction((n) => Module.pinfallLoop && Module.pinfallLoop.sleeps >= n + 10, slept, { timeout: 20000 }).catch(() => {});
  const still = await drawnFrames(page, 2000);
  const perSecond = still.drawn / still.seconds;
  figures.stillHub = { drawnPerSecond: Math.round(perSecond * 10) / 10, framesPerSecond: Math.round(still.frames / still.seconds * 10) / 10 };
  held('the still hub: frames drawn a second', perSecond <= 15,
    `${figures.stillHub.drawnPerSecond} (${figures.stillHub.framesPerSecond} game frames)`, '<= 15');
  const fsShown = await page.evaluate(() => getComputedStyle(document.getElementById('fullscreen')).display !== 'none');
  check('the hub offers full screen', fsShown);
  if (fsShown) {
    const b = await page.locator('#fullscreen').boundingBox();
    await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
    const full = await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 5000 }).then(() => true, () => false);
    check('the full screen button makes the page full screen', full);
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 5000 }).catch(() => {});
    await page.setViewportSize(VIEW);
  }

  // --- touches neither scroll, zoom nor open a menu; two fingers pinching in an empty spot
  const cdp = await ctx.newCDPSession(page);
  const a0 = await toPage(page, 300, 560), b0 = await toPage(page, 420, 560);
  const pinch = (type, d) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: a0.x - d, y: a0.y, id: 1 }, { x: b0.x + d, y: b0.y, id: 2 }],
  });
  await pinch('touchStart', 0);
  for (let d = 10; d <= 80; d += 10) { await pinch('touchMove', d); await frames(page, 1); }
  await pinch('touchEnd', 0);
  await page.mouse.wheel(0, 400);
  await frames(page, 5);
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]);
  check('the page neither scrolls nor zooms', scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1, JSON.stringify(scrolled));
  const menu = await page.evaluate(() => {
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(e);
    return e.defaultPrevented;
  });
  check('a long press opens no context menu', menu);

  // --- turning the phone: the canvas follows, the game letterboxes, touches still land
  await page.setViewportSize({ width: VIEW.height, height: VIEW.width });
  await page.waitForFunction(() => document.getElementById('canvas').width === window.innerWidth * Math.min(devicePixelRatio, 2),
    null, { timeout: 5000 }).catch(() => {});
  const turned = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.clientWidth, c.clientHeight, c.width, c.height]; });
  check('the canvas follows a turn to landscape', turned[0] === VIEW.height && turned[1] === VIEW.width &&
    turned[2] === VIEW.height * drawnRatio(DPR) && turned[3] === VIEW.width * drawnRatio(DPR), JSON.stringify(turned));
  const turn = await page.evaluate(() => {
    const t = document.getElementById('turn');
    return { shown: getComputedStyle(t).display !== 'none', text: t.textContent.trim().replace(/\s+/g, ' '), px: parseFloat(getComputedStyle(t).fontSize) };
  });
  check('a phone turned sideways is asked, legibly, to turn upright', turn.shown && /Turn your phone/.test(turn.text) && turn.px >= 16,
    JSON.stringify(turn));
  await shot(page, '02-hub-landscape');
  await page.setViewportSize(VIEW);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display === 'none', null, { timeout: 5000 }).catch(() => {});
  await frames(page, 10);
  // The other phone size of the README.
  await page.setViewportSize({ width: 360, height: 800 });
  await frames(page, 10);
  await shot(page, '02-hub-360x800');
  await page.setViewportSize(VIEW);
  await frames(page, 10);

  // --- chapter 1 opens, level 1 starts
  await tap(page, at('main_level', 'Canvas/Main/Chapter1'));
  check('chapter 1 opens its board', await until(page, 'get menu_mainlevel.panel.active', 'true'));
  await frames(page, 10);
  await shot(page, '03-chapter1');
  await tap(page, at('main_level', 'Canvas/Main/Page1/Level1'));
  check('level 1 starts', await until(page, 'scene', '"level1"'));
  await frames(page, 5);
  await shot(page, '04-level1');

  // --- 600 frames of level 1 measured while the ball swims
  await frames(page, 601);
  const f = await frameFigures(page, 600);
  Object.assign(figures, { level1: f });
  target('level 1 at pixel ratio 1: frame interval p95', f.intervalP95Ms <= TARGET.frameP95Ms, `${f.intervalP95Ms} ms`, `<= ${TARGET.frameP95Ms} ms`,
    `p50 ${f.intervalP50Ms} ms over ${f.frames} frames; script p50 ${f.scriptP50Ms} ms, p95 ${f.scriptP95Ms} ms`);

  // --- the browser's back (Android's back gesture) inside a level pauses it and keeps the page;
  // back again resumes
  const url = page.url();
  await page.goBack({ timeout: 5000 }).catch(() => null);
  const paused = await until(page, 'get menu.panel.active', 'true', 5000);
  const kept1 = await page.evaluate(() => !!(window.Module && Module.pinfall && Module.pinfall.started));
  check('back inside a level keeps the page and pauses', paused && kept1 && page.url() === url && (await con(page, 'scene')) === '"level1"',
    `paused ${paused}, ${page.url()}`);
  await shot(page, '04-level1-back');
  await page.goBack({ timeout: 5000 }).catch(() => null);
  check('back again resumes the level', await until(page, 'get menu.panel.active', 'false', 5000));
  await frames(page, 10);

  // --- Launch: the ball falls and the level ends with a panel; again until it is won
  let won = false, tries = 0;
  // A launch at a random moment wins level 1 about 6 times in 10: twelve tries all but always do.
  while (!won && tries < 12) {
    tries++;
    const before = await json(page, 'get bounciess22.ss.pos');
    await tap(page, at('level1', 'Canvas/Launch'));
    await frames(page, 20);
    const after = await json(page, 'get bounciess22.ss.pos');
    if (tries === 1) {
      check('Launch drops the ball', after[1] < before[1], `y ${before[1]} -> ${after[1]}`);
      await shot(page, '05-level1-falling');
    }
    const end = await untilEnded(page);
    if (tries === 1) check('level 1 ends with a panel', end);
    if (!end) break;
    won = (await con(page, 'get UIManager.winner.active')) === 'true';
    await frames(page, 30);
    await shot(page, won ? '06-level1-won' : `06-level1-lost-${tries}`);
    if (!won) {
      // Again, on the game-over panel.
      await tap(page, at('level1', 'Canvas/gameover/Again'));
      await until(page, 'get UIManager.gameover.active', 'false');
      await frames(page, 10);
    }
  }
  check('level 1 is won by launching', won, `${tries} tries`);
  const ended1 = await page.waitForFunction(() => /Level 1 (won|lost)/.test(document.getElementById('live').textContent),
    null, { timeout: 5000 }).then(() => true, () => false);
  check('the live region announces the end of the level', ended1, await page.evaluate(() => document.getElementById('live').textContent));
  const level2 = await con(page, 'store get string level2');
  check('winning level 1 unlocks level 2', level2 === '"on"', level2);

  // --- back to the hub, level 2 (a drop level) from the board: touch stops the ball, lifting drops it
  await tap(page, at('level1', 'Canvas/winner/Home'));
  check('Home goes back to the hub', await until(page, 'scene', '"main_level"'));
  await frames(page, 5);
  await tap(page, at('main_level', 'Canvas/Main/Chapter1'));
  await until(page, 'get menu_mainlevel.panel.active', 'true');
  await frames(page, 5);
  check('level 2 is open on the board', (await con(page, 'get levels_menu.lo2.active')) === 'false');
  await shot(page, '07-board-level2-open');
  await tap(page, at('main_level', 'Canvas/Main/Page1/Level2'));
  check('level 2 starts from the board', await until(page, 'scene', '"level2"'));
  await frames(page, 30);
  const held0 = await json(page, 'get bounciess2.self.pos');
  await touch(page, cdp, 'touchStart', 360, 640);
  await frames(page, 20);
  const held1 = await json(page, 'get bounciess2.self.pos');
  await frames(page, 10);
  const held2 = await json(page, 'get bounciess2.self.pos');
  check('a held touch stops the swimming ball', held1[0] === held2[0] && held1[1] === held2[1],
    `${held0[0]} -> ${held1[0]} -> ${held2[0]}`);
  await shot(page, '08-level2-held');
  await touch(page, cdp, 'touchEnd');
  await frames(page, 20);
  const dropped = await json(page, 'get bounciess2.self.pos');
  check('lifting the touch drops the ball', dropped[1] < held2[1], `y ${held2[1]} -> ${dropped[1]}`);
  await shot(page, '09-level2-dropped');
  check('level 2 ends with a panel', await untilEnded(page));
  await frames(page, 30);
  await shot(page, '10-level2-end');

  // --- a paddle level: drop the ball, then steer the paddle under it with a held, moving touch
  await con(page, 'load level3');
  check('level 3 (paddle) opens', await until(page, 'scene', '"level3"'));
  await frames(page, 30);
  await tap(page, 360, 640);
  await frames(page, 5);
  await touch(page, cdp, 'touchStart', 200, 300);
  await frames(page, 10);
  const padA = (await json(page, 'get DragFingerMove.self.pos'))[0];
  await touch(page, cdp, 'touchMove', 520, 300);
  await frames(page, 10);
  const padB = (await json(page, 'get DragFingerMove.self.pos'))[0];
  check('the paddle follows a moving touch', padB > padA, `x ${padA} -> ${padB}`);
  await shot(page, '11-level3-steer');
  // Follow the ball: touch x maps linearly to the paddle's x.
  const k = (padB - padA) / (520 - 200);
  let steered = 0;
  for (let i = 0; i < 600 && !(await ended(page)); i++) {
    const ball = await json(page, 'get bounciess2.self.pos');
    const x = Math.max(20, Math.min(700, 200 + (ball[0] - padA) / k));
    await touch(page, cdp, 'touchMove', x, 300);
    await frames(page, 2);
    steered++;
  }
  await touch(page, cdp, 'touchEnd');
  check('level 3 ends with a panel', await untilEnded(page, 5000), `${steered} moves`);
  await frames(page, 30);
  await shot(page, '12-level3-end');

  // --- progress survives a reload and a browser restart
  await con(page, 'load main_level');
  await until(page, 'scene', '"main_level"');
  await frames(page, 5);
  await saved(page);
  const kept = await con(page, 'store dump');
  const score = await con(page, 'store get float score');
  await page.reload();
  await loaded(page);
  await frames(page, 5);
  check('progress survives a reload', (await con(page, 'store dump')) === kept, `score ${score}, level2 ${await con(page, 'store get string level2')}`);
  // --- the service worker has this version; offline, a reload plays from it
  const worker = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return { active: !!r.active, controlled: !!navigator.serviceWorker.controller, caches: await caches.keys() };
  });
  check('a service worker keeps this version', worker.active && worker.caches.some((c) => c.startsWith('pinfall-')), JSON.stringify(worker));
  const installable = await cdpOf(page).then((c) => c.send('Page.getInstallabilityErrors'));
  check('chromium reports no installability errors', installable.installabilityErrors.length === 0,
    JSON.stringify(installable.installabilityErrors));
  await ctx.setOffline(true);
  const offline = await page.reload({ timeout: 15000 }).then(() => true, () => false);
  const offPlays = offline && await page.waitForFunction(() => Module.pinfall && Module.pinfall.firstFrameMs, null, { timeout: 30000 }).then(() => true, () => false);
  let offHub = false;
  if (offPlays) {
    await frames(page, 5);
    await page.touchscreen.tap(VIEW.width / 2, VIEW.height / 2);
    offHub = await until(page, 'scene', '"main_level"');
  }
  check('offline, a reload plays from the service worker', offPlays && offHub && (await con(page, 'store dump')) === kept);
  await shot(page, '12-offline');
  await ctx.setOffline(false);
  await ctx.close();
  ({ ctx, page } = await launch());
  await catchOutside(ctx);
  await page.goto(base);
  await loaded(page);
  await frames(page, 5);
  check('progress survives a browser restart', (await con(page, 'store dump')) === kept);
  await tap(page, 360, 640);
  await until(page, 'scene', '"main_level"');
  await tap(page, at('main_level', 'Canvas/Main/Chapter1'));
  await until(page, 'get menu_mainlevel.panel.active', 'true');
  await frames(page, 10);
  check('the board still shows level 2 open', (await con(page, 'get levels_menu.lo2.active')) === 'false');
  await shot(page, '13-after-restart');

  // --- a link button opens a new page; the link itself is caught here, not followed
  await con(page, 'load main_level');
  await until(page, 'scene', '"main_level"');
  await frames(page, 5);
  await con(page, 'log');
  await tap(page, at('main_level', 'Canvas/NavBar/More'));
  await frames(page, 20);
  await shot(page, '14-links');
  check('the page offers no Quit', (await con(page, 'get web.quit_button.active')) === 'false');
  const popup = ctx.waitForEvent('page', { timeout: 10000 }).catch(() => null);
  await tap(page, at('main_level', 'Canvas/More/Panel/Links/LinkButtons/Web'));
  const opened = await popup;
  const log = await json(page, 'log');
  const link = log.find((l) => l.startsWith('open '));
  check('a link button opens a new page', !!opened && !!link, link || JSON.stringify(log));
  if (opened) {
    await opened.waitForLoadState().catch(() => {});
    check('the new page has no opener', await opened.evaluate(() => window.opener === null).catch(() => true));
    check('the link is caught, not followed', outside.some((u) => link && u.startsWith(link.slice(5))), outside.join(' '));
    await opened.close();
  }
  // The page has no app launcher: "Open in app" falls back to the app's web address.
  await frames(page, 5);
  await con(page, 'log');
  const popup2 = ctx.waitForEvent('page', { timeout: 10000 }).catch(() => null);
  await tap(page, at('main_level', 'Canvas/More/Panel/Links/LinkButtons/PageApp'));
  const opened2 = await popup2;
  const log2 = await json(page, 'log');
  const web2 = log2.find((l) => l.startsWith('open '));
  check('"Open in app" opens the web address instead', !!opened2 && !!web2 && /^open https?:/.test(web2), web2 || JSON.stringify(log2));
  if (opened2) await opened2.close();

  // --- a damaged store is set aside and the game goes on with an empty one
  await page.evaluate(() => {
    const dir = '/libsdl/Pinfall/pinfall/';
    for (const f of FS.readdir(dir)) if (f.startsWith('progress.db')) FS.unlink(dir + f);
    FS.writeFile(dir + 'progress.db', 'this is not a database, it only pretends to be one'.repeat(100));
  });
  await page.evaluate(() => new Promise((r) => FS.syncfs(false, r)));
  // The page must not save over it on its way out.
  await page.evaluate(() => { Module.pinfallStore.loaded = false; });
  await page.reload();
  await loaded(page);
  await frames(page, 5);
  const aside = await page.evaluate(() => FS.readdir('/libsdl/Pinfall/pinfall/'));
  const warn = (await json(page, 'log')).find((l) => /damaged|moved/.test(l)) || '';
  check('a damaged store is moved aside and reported', aside.some((f) => /damaged/.test(f)) && warn !== '', `${aside.join(' ')}; ${warn}`);
  check('the game goes on with an empty store', (await con(page, 'store get string level2')) === '""');
  await shot(page, '15-damaged-store');

  // --- two tabs on one profile: the one opened second writes nothing, so the first's progress
  // survives both closing; a third tab finds it
  const tabsProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfall-web-tabs-'));
  let tabs = null;
  try {
    tabs = await launch(DPR, tabsProfile);
    await catchOutside(tabs.ctx);
    const first = tabs.page;
    await first.goto(base);
    await loaded(first);
    const second = await tabs.ctx.newPage();
    await second.goto(base);
    await loaded(second);
    await frames(first, 3);
    await frames(second, 3);
    const owners = [await first.evaluate(() => Module.pinfallStoreOwner), await second.evaluate(() => Module.pinfallStoreOwner)];
    check('of two tabs on one profile, only the first writes the progress', owners[0] === true && owners[1] === false, JSON.stringify(owners));
    const told = (await json(second, 'log')).find((l) => /another tab/.test(l)) || '';
    check('the second tab says the game is open in another tab', told !== '', told);
    await shot(second, '15b-second-tab');
    await con(first, 'store set float Highscore 300000');
    await con(first, 'store set string level7 on');
    await frames(first, 3);
    await saved(first);
    await first.close({ runBeforeUnload: true });
    await con(second, 'store set float Highscore 1200');
    await frames(second, 3);
    await second.close({ runBeforeUnload: true });
    const third = await tabs.ctx.newPage();
    await third.goto(base);
    await loaded(third);
    await frames(third, 3);
    const found = [await con(third, 'store get float Highscore'), await con(third, 'store get string level7')];
    check("a third tab finds the first tab's progress", found[0] === '300000' && found[1] === '"on"', JSON.stringify(found));
  } finally {
    if (tabs) await tabs.ctx.close().catch(() => {});
    fs.rmSync(tabsProfile, { recursive: true, force: true });
  }

  // --- a replay travels as a link: another browser (a fresh profile) opened at #replay=... plays
  // the run; a link recorded on another version of the level says so instead
  await con(page, 'seed 1');
  await con(page, 'load level1');
  await con(page, 'frames 40');
  await con(page, 'key Space');
  await con(page, 'frames 300');
  const run = JSON.parse(await con(page, 'record'));
  await ctx.close();
  const otherProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfall-web-other-'));
  try {
    ({ ctx, page } = await launch(DPR, otherProfile));
    await catchOutside(ctx);
    await page.goto(base + '#replay=' + run);
    await loaded(page);
    await until(page, 'scene', '"level1"').catch(() => {});  // once the levels are in
    await frames(page, 5);
    check('a replay link plays its run on another device', (await con(page, 'scene')) === '"level1"' &&
      (await con(page, 'get levelrecords.watching.active')) === 'true', await con(page, 'scene'));
    await shot(page, '15b-replay-link');
    const said = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.message()); await d.dismiss(); }));
    const other = run.replace(/;f=([0-9a-f])/, (m, c) => ';f=' + (c === '0' ? '1' : '0'));
    await page.goto('about:blank');
    await page.goto(base + '#replay=' + other);
    const message = await Promise.race([said, new Promise((r) => setTimeout(() => r(''), 20000))]);
    check('a link of another version of the level says so', message.includes('another version'), message);
  } finally {
    await ctx.close().catch(() => {});
    fs.rmSync(otherProfile, { recursive: true, force: true });
  }

  // --- a phone's pixel ratio: the canvas is drawn sharp (at ratio 2), level 1 measured again
  const phoneProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinfall-web-phone-'));
  try {
    ({ ctx, page } = await launch(PHONE_DPR, phoneProfile));
    await catchOutside(ctx);
    await page.goto(base);
    await loaded(page);
    figures.phone = { pixelRatio: PHONE_DPR, firstFrameMs: Math.round(await page.evaluate(() => Module.pinfall.firstFrameMs)) };
    const sharp = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
    check(`at pixel ratio ${PHONE_DPR} the canvas is drawn at ${drawnRatio(PHONE_DPR)}`,
      sharp[0] === VIEW.width * drawnRatio(PHONE_DPR) && sharp[1] === VIEW.height * drawnRatio(PHONE_DPR), JSON.stringify(sharp));
    await tap(page, 360, 640);
    await until(page, 'scene', '"main_level"');
    await frames(page, 10);
    await shot(page, '16-hub-phone');
    await con(page, 'load level1');
    await until(page, 'scene', '"level1"');
    await frames(page, 601);
    figures.phone.level1 = await frameFigures(page, 600);
    await shot(page, '17-level1-phone');
    const p = figures.phone.level1;
    console.log(`note at pixel ratio ${PHONE_DPR}: frame interval p50 ${p.intervalP50Ms} ms, p95 ${p.intervalP95Ms} ms; ` +
      `script p50 ${p.scriptP50Ms} ms (reported, not a target: the browser draws WebGL on the CPU here)`);
    // What drawing at the full ratio 3 would cost (sharper text): the same 600 frames.
    await page.goto(base + '?ratio=3');
    await loaded(page);
    const full = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
    await con(page, 'load level1');
    await until(page, 'scene', '"level1"');
    await frames(page, 601);
    figures.phone.level1AtRatio3 = Object.assign({ canvas: full }, await frameFigures(page, 600));
    await shot(page, '17-level1-phone-ratio3');
    const q = figures.phone.level1AtRatio3;
    console.log(`note drawn at ratio 3 (${full.join('x')}): frame interval p50 ${q.intervalP50Ms} ms, p95 ${q.intervalP95Ms} ms; ` +
      `script p50 ${q.scriptP50Ms} ms, p95 ${q.scriptP95Ms} ms`);
  } finally {
    await ctx.close().catch(() => {});
    fs.rmSync(phoneProfile, { recursive: true, force: true });
  }
} catch (e) {
  if (e !== 'only') check('the run finished', false, e.stack || String(e));
} finally {
  if (ctx) await ctx.close().catch(() => {});
  server.stop();
  fs.rmSync(profile, { recursive: true, force: true });
}

fs.writeFileSync(path.join(buildDir, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log('figures: ' + JSON.stringify(figures));
console.log(`screenshots: ${shots}`);
// Every figure with a goal, as make bench ends: make bench-web fails when one is missed.
console.log('\nfigures with a goal' + (holdTargets ? ' (held)' : ' (reported; make bench-web holds them)') + ':');
console.log('| figure | measured | goal |\n|---|---|---|');
for (const g of goals) console.log(`| ${g.name} | ${g.measured} | ${g.goal}, ${g.ok ? 'met' : 'MISSED'} |`);
console.log(`${passed} passed, ${failed} failed` + (missed ? `, ${missed} timing target(s) missed on this machine` : ''));
process.exit(failed ? 1 : 0);
