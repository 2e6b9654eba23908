// Plays the browser build's release folder in Debian's chromium (headless, WebGL 2 on its software
// renderer) as a phone: touch, a phone's user agent, device scale 3, every touch through the
// DevTools protocol. Usage: node browser.mjs FOLDER OUTDIR
//   1. first visit on an emulated "Fast 3G" link: bytes transferred, compressed answers, the
//      time to the main menu, the sounds fetched behind it, the loading bar, the whole screen
//      used, chromium's installability
//   2. a touch starts the level; a lost and restored WebGL context draws the HUD again (the
//      picture before and after is compared), the screen is kept on while the level plays
//   3. a second tab says the game is open elsewhere, and takes over when the first closes
//   4. Level01 won by the built-in player: the vibrations the phone felt against those the game
//      asked for, the win's save in IndexedDB before the win screen; then again at 4x CPU
//      throttling without the trace, for the game's work per frame (p99)
//   5. the server is stopped: the game starts offline from the service worker, at level 2
//   6. the second aspect ratio (16:9) and a phone held sideways
// Screenshots and results.json go to OUTDIR. The folder is served by tools/web/serve.py.
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import zlib from 'node:zlib';
import { spawn } from 'node:child_process';
import net from 'node:net';
import puppeteer from 'puppeteer-core';

const [folder, outDir] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
// How the folder is served: TIMBERYARD_SERVE_CMD (a JSON list, "{PORT}" replaced), else the
// release folder's own server.
const serveCommand = process.env.TIMBERYARD_SERVE_CMD ? JSON.parse(process.env.TIMBERYARD_SERVE_CMD)
  : ['python3', path.join(here, '..', '..', 'tools', 'web', 'serve.py'), folder, '--port', '{PORT}'];
fs.mkdirSync(outDir, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'timberyard-chromium-'));
const results = { checks: [], figures: {}, consoleErrors: [], consoleWarnings: [] };
let failed = false;
function check(name, ok, detail = '') {
  results.checks.push({ name, ok, detail });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failed = true;
}
function figure(name, value) {
  results.figures[name] = value;
  console.log(`  ${name}: ${typeof value === 'object' ? JSON.stringify(value) : value}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, fn, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) if (await fn()) return true;
  console.log(`  (gave up waiting for ${what} after ${seconds} s)`);
  return false;
}

// --- The server: started and stopped here, so "offline" is a server that is really gone ---
async function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}
const port = await freePort();
const base = `http://127.0.0.1:${port}/`;
let server = null;
async function startServer() {
  const [command, ...args] = serveCommand.map((a) => a.replace('{PORT}', String(port)));
  server = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  server.stderr.on('data', () => {});
  const up = await waitFor('the server', () => new Promise((resolve) => {
    const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
    c.on('error', () => resolve(false));
  }), 10);
  if (!up) throw new Error(serveCommand.join(' ') + ' did not start');
}
function stopServer() {
  if (server) server.kill();
  server = null;
}

// --- PNG reading, for comparing screenshots (8-bit RGB or RGBA, as chromium writes them) ---
function readPng(buffer) {
  let at = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), kind = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (kind === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels;
  const px = new Uint8Array(width * height * 3);
  let prev = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const kind = raw[y * (stride + 1)], line = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      if (kind === 1) line[i] = (line[i] + a) & 255;
      else if (kind === 2) line[i] = (line[i] + b) & 255;
      else if (kind === 3) line[i] = (line[i] + ((a + b) >> 1)) & 255;
      else if (kind === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        line[i] = (line[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c)) & 255;
      }
    }
    for (let x = 0; x < width; ++x) for (let k = 0; k < 3; ++k) px[(y * width + x) * 3 + k] = line[x * channels + k];
    prev = line;
  }
  return { width, height, px };
}
// The share of a band's pixels that are near white (the HUD's text and counters).
function whiteShare(img, y0, y1) {
  let n = 0, all = 0;
  for (let y = Math.floor(y0 * img.height); y < Math.floor(y1 * img.height); ++y)
    for (let x = 0; x < img.width; ++x, ++all) {
      const i = (y * img.width + x) * 3;
      if (img.px[i] > 235 && img.px[i + 1] > 235 && img.px[i + 2] > 235) ++n;
    }
  return all ? n / all : 0;
}
// Mean difference (0..255) of two pictures of one size over a band.
function bandDifference(a, b, y0, y1) {
  let sum = 0, all = 0;
  for (let y = Math.floor(y0 * a.height); y < Math.floor(y1 * a.height); ++y)
    for (let x = 0; x < a.width; ++x, ++all) {
      const i = (y * a.width + x) * 3;
      sum += (Math.abs(a.px[i] - b.px[i]) + Math.abs(a.px[i + 1] - b.px[i + 1]) + Math.abs(a.px[i + 2] - b.px[i + 2])) / 3;
    }
  return all ? sum / all : 0;
}

// --- The phone ---
const PHONE_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36';
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--window-size=420,920'],
});
const context = browser.defaultBrowserContext();
await context.overridePermissions(base, ['screen-wake-lock']).catch(() => {});

// One page load as a phone of this size; `trace` collects the game's trace lines, `vibrations`
// the times of the pulses the page gave navigator.vibrate.
async function open(query, { width = 390, height = 844, network = null, cpu = 1, waitUntil = 'load' } = {}) {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await page.setUserAgent(PHONE_UA);
  await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(() => {
    window.__vibrations = [];
    const real = navigator.vibrate ? navigator.vibrate.bind(navigator) : null;
    navigator.vibrate = (p) => { if (p && p !== 0) window.__vibrations.push(performance.now()); return real ? real(p) : true; };
  });
  const trace = [], order = [];
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') results.consoleErrors.push(text);
    else if (m.type() === 'warning' || m.type() === 'warn') results.consoleWarnings.push(text);
    if (text.startsWith('{"t"')) {
      try {
        const e = JSON.parse(text);
        e.seenAt = Date.now();
        trace.push(e);
        order.push(e.ev === 'screen' ? 'screen:' + e.name : e.ev);
      } catch (e) { /* cut line */ }
    } else if (text === 'timberyard: synced') order.push('synced');
  });
  page.on('pageerror', (e) => results.consoleErrors.push('page error: ' + e.message));
  // Bytes and, for each file, the seconds from the page's request to its last byte.
  const transfer = { bytes: 0, encodings: {}, finished: {} };
  const urls = {};
  let firstRequest = null;
  await cdp.send('Network.enable');
  cdp.on('Network.requestWillBeSent', (e) => {
    if (firstRequest === null) firstRequest = e.timestamp;
    urls[e.requestId] = e.request.url.replace(base, '') || 'index.html';
  });
  cdp.on('Network.responseReceived', (e) => {
    const enc = e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || 'none';
    transfer.encodings[e.response.url.replace(base, '') || 'index.html'] = enc;
  });
  cdp.on('Network.loadingFinished', (e) => {
    transfer.bytes += e.encodedDataLength;
    if (urls[e.requestId]) transfer.finished[urls[e.requestId]] = Number((e.timestamp - firstRequest).toFixed(3));
  });
  if (network) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network });
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  const startedAt = Date.now();
  await page.goto(base + query, { waitUntil });
  return { page, cdp, trace, order, transfer, startedAt };
}
const has = (trace, ev, value) => trace.some((e) => e.ev === ev && (value === undefined || e.value === value || e.name === value));
const events = (page) => page.evaluate(() => (window.timberyard ? window.timberyard.events : []));
const hasEvent = async (page, what, text) => (await events(page)).some((e) => e.what === what && (text === undefined || e.text === text));
async function touch(cdp, type, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
}
async function tap(cdp, x, y) {
  await touch(cdp, 'touchStart', x, y);
  await sleep(60);
  await touch(cdp, 'touchEnd', x, y);
}
async function shot(page, name) {
  const file = path.join(outDir, name);
  await page.screenshot({ path: file });
  return readPng(fs.readFileSync(file));
}

try {
  await startServer();

  // 1. First visit on a phone's "Fast 3G".
  const fast3g = { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
  let { page, cdp, trace, transfer, startedAt } = await open('?trace=/dev/stdout', { network: fast3g });
  check('the page starts the game', await waitFor('start', () => hasEvent(page, 'started'), 120));
  check('the main menu is shown', await waitFor('the menu', () => has(trace, 'screen', 'MainMenu'), 60));
  const menuSeconds = (Date.now() - startedAt) / 1000;
  const menuBytes = transfer.bytes;
  // Timings are figures for the report (the goal is 3 s), never pass or fail on a shared machine.
  figure('first visit on Fast 3G: seconds to the main menu (goal 3)', menuSeconds);
  figure('first visit: bytes transferred by the time the menu shows', menuBytes);
  const startedEvent = (await events(page)).find((e) => e.what === 'started');
  const navigationStart = await page.evaluate(() => performance.timeOrigin);
  const levelLoaded = trace.find((e) => e.ev === 'scene_loaded' && e.name !== 'Splash');
  figure('first visit: seconds to the program\'s start / the level loaded behind the splash / the menu', [
    startedEvent ? Number(((navigationStart + startedEvent.at - startedAt) / 1000).toFixed(3)) : null,
    levelLoaded ? (levelLoaded.seenAt - startedAt) / 1000 : null, menuSeconds]);
  // The sounds come behind the menu. The game says how many of them it had been asked for before
  // they came (the menu's music, playing in silence until then): those are filled in.
  const soundsEarly = await hasEvent(page, 'sounds');
  await shot(page, 'menu-sounds-loading.png');
  check('the menu shows before the sounds have come', !soundsEarly);
  check('the sounds arrive after the menu', await waitFor('the sounds', () => hasEvent(page, 'sounds'), 60));
  const filled = Number((await events(page)).find((e) => e.what === 'sounds').text);
  check('the music asked for before its file came is filled in', filled >= 1, `${filled} sounds`);
  figure('first visit on Fast 3G: seconds to the sounds', (Date.now() - startedAt) / 1000);
  figure('first visit: seconds from the page\'s request to each file\'s last byte', transfer.finished);
  await sleep(500);
  figure('first visit: bytes transferred', transfer.bytes);
  check('the first visit transfers at most 2.5 MB', transfer.bytes <= 2.5e6, `${(transfer.bytes / 1e6).toFixed(2)} MB`);
  const wasmName = Object.keys(transfer.encodings).find((u) => u.endsWith('.wasm'));
  const dataName = Object.keys(transfer.encodings).find((u) => u.endsWith('.data'));
  figure('encodings', transfer.encodings);
  check('the program and content come compressed', !!wasmName && !!dataName &&
        ['br', 'gzip'].includes(transfer.encodings[wasmName]) && ['br', 'gzip'].includes(transfer.encodings[dataName]));
  check('the loading bar showed all of the download', await page.evaluate(() => document.getElementById('fill').style.width === '100%'));
  const firstLevel = trace.find((e) => e.ev === 'scene_loaded' && e.name !== 'Splash');
  check('a fresh browser starts at level 1', !!firstLevel && firstLevel.name === 'Level01', firstLevel ? firstLevel.name : 'no level');
  const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.width, r.height]; });
  check('the game fills a 390x844 phone', box[0] === 390 && box[1] === 844, box.join('x'));
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const menu = await shot(page, 'menu-390x844.png');
  check('the service worker runs', await waitFor('the worker', () => page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()) && !!navigator.serviceWorker.controller || !!(await navigator.serviceWorker.ready).active), 30));
  const install = await cdp.send('Page.getInstallabilityErrors');
  check('chromium finds the game installable', install.installabilityErrors.length === 0,
        install.installabilityErrors.map((e) => e.errorId).join(', '));
  const manifest = await cdp.send('Page.getAppManifest');
  check('the manifest is read without errors', manifest.errors.length === 0, manifest.errors.map((e) => e.message).join('; '));

  // 2. A touch through the protocol starts the level.
  await tap(cdp, 195, 560);
  check('a touch starts the level', await waitFor('InGame', () => has(trace, 'state', 'InGame'), 20));
  check('the first truck shoots', await waitFor('a shot', () => trace.some((e) => e.ev === 'shot'), 20));
  // A drag across a fifth of the screen, as a thumb steers.
  await touch(cdp, 'touchStart', 195, 700);
  for (let i = 1; i <= 10; ++i) { await touch(cdp, 'touchMove', 195 + i * 8, 700); await sleep(30); }
  await touch(cdp, 'touchEnd', 275, 700);
  check('the screen is kept on while the level plays', await waitFor('the wake lock', () => hasEvent(page, 'wakelock', 'on'), 5));
  const early = await events(page);
  const firstTouch = early.find((e) => e.what === 'first-touch-frame'), sound = early.find((e) => e.what === 'sound');
  figure('the first touch: game work of its frame, ms', firstTouch ? Number(firstTouch.text) : null);
  figure('opening the sound, ms (a task of its own, after the first frame)', sound ? Number(sound.text) : null);
  check('the sound plays once the page was touched', await page.evaluate(() => typeof AL !== 'undefined' && !!AL.currentCtx && AL.currentCtx.audioCtx.state === 'running'));
  await sleep(2500);
  const before = await shot(page, 'phase-one.png');
  const shotsBefore = trace.filter((e) => e.ev === 'shot').length;
  await page.evaluate(async () => {
    const lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    lose.loseContext();
    await new Promise((r) => setTimeout(r, 500));
    lose.restoreContext();
  });
  check('a lost WebGL context is restored with a new renderer', await waitFor('the renderer', () => hasEvent(page, 'renderer', 'restarted'), 10));
  check('the level plays on after it', await waitFor('more shots', () => trace.filter((e) => e.ev === 'shot').length > shotsBefore, 10));
  await sleep(1000);
  const after = await shot(page, 'after-context-loss.png');
  const hudBefore = whiteShare(before, 0, 0.15), hudAfter = whiteShare(after, 0, 0.15);
  figure('HUD band (top 15 %): near-white share before / after the context loss', [hudBefore, hudAfter]);
  figure('HUD band: mean difference before / after (0..255)', bandDifference(before, after, 0, 0.15));
  check('the HUD is drawn before the context loss', hudBefore > 0.002, hudBefore.toFixed(4));
  check('the HUD is drawn again after it', hudAfter > 0.5 * hudBefore, `${hudAfter.toFixed(4)} against ${hudBefore.toFixed(4)}`);
  figure('a menu with its text differs from the level', whiteShare(menu, 0, 0.15));

  // 3. A second tab of the game.
  const second = await open('?trace=/dev/stdout');
  check('a second tab says the game is open elsewhere', await waitFor('the message', () => hasEvent(second.page, 'elsewhere'), 20));
  await sleep(1000);
  check('and does not start a copy of it', !(await hasEvent(second.page, 'started')));
  await shot(second.page, 'second-tab.png');
  await page.close();
  check('the second tab plays once the first is closed', await waitFor('the hand-over', () => hasEvent(second.page, 'started'), 60));
  await second.page.close();

  // 4. Level01 to its win.
  ({ page, cdp, trace } = await open('?scene=Level01&autoplay=steer&seed=3&trace=/dev/stdout', {}));
  // A key the game does not use: the page counts as touched, so the phone may vibrate.
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'x', code: 'KeyX', text: 'x' });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'x', code: 'KeyX' });
  const order = [];
  page.on('console', (m) => {
    const t = m.text();
    if (t === 'timberyard: synced') order.push('synced');
    else if (t.startsWith('{"t"') && t.includes('"ev":"save"')) order.push('save');
    else if (t.startsWith('{"t"') && t.includes('"ev":"screen"') && t.includes('"Win"')) order.push('win screen');
  });
  const ended = await waitFor('the win screen', () => has(trace, 'screen', 'Win') || has(trace, 'state', 'Lose'), 600);
  check('autoplay wins Level01', ended && has(trace, 'state', 'Win'), `states ${trace.filter((e) => e.ev === 'state').map((e) => e.value).join(' ')}`);
  const saves = trace.filter((e) => e.ev === 'save');
  const lastSave = saves[saves.length - 1];
  check('the win is saved', !!lastSave && lastSave.fakeLevelNumber === 2, lastSave ? `fakeLevelNumber ${lastSave.fakeLevelNumber}` : 'no save');
  await waitFor('a sync', () => order.includes('synced'), 10);
  figure('order of the win\'s save, its sync to IndexedDB and the win screen', order);
  const lastSaveAt = order.lastIndexOf('save');
  check('the win\'s save reaches IndexedDB before the win screen shows',
        order.indexOf('synced', lastSaveAt) >= 0 && order.indexOf('synced', lastSaveAt) < order.indexOf('win screen', lastSaveAt));
  const asked = trace.filter((e) => e.ev === 'haptic' && !e.muted).length;
  const felt = await page.evaluate(() => window.__vibrations);
  let busiest = 0;
  for (let i = 0; i < felt.length; ++i) busiest = Math.max(busiest, felt.filter((t) => t >= felt[i] && t < felt[i] + 1000).length);
  figure('haptics: asked by the game / felt / most felt in one second', [asked, felt.length, busiest]);
  check('the phone vibrates a few times a second at most', busiest <= 4, `${busiest} in one second`);
  check('the screen stays on while the win screen shows', await page.evaluate(() => {
    const w = window.timberyard.events.filter((e) => e.what === 'wakelock');
    return w.length > 0 && w[w.length - 1].text === 'on';
  }));
  await page.close();

  // The game's work per frame on a phone's CPU (4x slower), measured without the trace (every
  // line of it would be a console message the protocol carries).
  ({ page } = await open('?scene=Level01&autoplay=steer&until=win&seed=3', { cpu: 4 }));
  const measured = await waitFor('the measured win', () => page.evaluate(() => !!(window.timberyard && window.timberyard.ended)), 600);
  check('autoplay wins Level01 at 4x CPU throttling', measured);
  // The run ends at the win, before the win screen would wait for the save: the page must not
  // close on a save still on its way to IndexedDB (the offline start below reads it).
  check('the throttled win\'s save reaches IndexedDB',
        await waitFor('the save stored', () => page.evaluate(() => !Module.storagePending), 30));
  results.stats = await page.evaluate(() => window.timberyard.stats);
  figure('frame statistics of Level01 at 4x CPU throttling (goal: p99 of the work 12 ms)', results.stats);
  figure('the machine\'s load average', os.loadavg());
  await page.close();

  // 5. Offline: the server is gone; the service worker starts the game, the save holds level 3
  //    (Level01 was won twice above, each win a level further).
  stopServer();
  ({ page, trace } = await open('?trace=/dev/stdout'));
  check('with no server the game starts from the offline copy', await waitFor('the menu', () => has(trace, 'screen', 'MainMenu'), 60));
  const level = trace.find((e) => e.ev === 'scene_loaded' && e.name !== 'Splash');
  check('offline, the save brings the player to level 3', !!level && level.name === 'Level03', level ? level.name : 'no level');
  check('offline, the sounds come from the offline copy too', await waitFor('the sounds', () => hasEvent(page, 'sounds'), 20));
  await sleep(1000);
  await shot(page, 'offline-start.png');
  await page.close();
  await startServer();

  // 6. A 16:9 phone, and a phone held sideways.
  ({ page, trace } = await open('?trace=/dev/stdout', { width: 360, height: 640 }));
  check('the menu on a 16:9 phone', await waitFor('the menu', () => has(trace, 'screen', 'MainMenu'), 60));
  const box169 = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.width, r.height]; });
  check('the game fills a 360x640 phone', box169[0] === 360 && box169[1] === 640, box169.join('x'));
  await sleep(1500);
  await shot(page, 'menu-360x640.png');
  // A notch above and a home bar below: the game keeps inside them.
  ({ cdp } = { cdp: await page.createCDPSession() });
  const insets = await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } })
    .then(() => true, (e) => { figure('safe-area emulation', 'not offered by this chromium: ' + e.message); return false; });
  if (insets) {
    await sleep(500);
    // 360 x 559 is wider than 9:16, so the game stands as a 9:16 column of the safe height.
    const safe = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.top, r.bottom, r.width]; });
    check('the game keeps inside the notch and the home bar', safe[0] === 47 && safe[1] === 640 - 34 && Math.abs(safe[2] - 559 * 9 / 16) < 1,
          `top ${safe[0]}, bottom ${safe[1]}, width ${safe[2]}`);
    await shot(page, 'safe-area-360x640.png');
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  }
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await sleep(800);
  check('a phone held sideways is asked to turn', await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none'));
  await shot(page, 'sideways-844x390.png');
  await page.close();
} catch (e) {
  check('the run completes', false, String(e && e.stack || e));
}
stopServer();
check('no console errors', results.consoleErrors.length === 0, results.consoleErrors.slice(0, 5).join(' | '));
if (results.consoleWarnings.length) console.log(`  console warnings: ${results.consoleWarnings.slice(0, 5).join(' | ')}`);
fs.writeFileSync(path.join(outDir, 'results.json'), JSON.stringify(results, null, 2));
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
