// Plays the browser build in Debian's chromium (headless, WebGL 2 on its software renderer),
// driven through puppeteer-core. Usage: node browser.mjs URL OUTDIR
//   1. a fresh profile opens the page: it loads with no console error and shows the main menu
//   2. a touch on the canvas starts the level (the trace says InGame), and phase one is drawn;
//      the WebGL context is lost and restored, and the game draws on
//   3. Level01 is played to its win by the built-in player (?autoplay=steer&until=win)
//   4. the page is loaded again: the save kept in IndexedDB brings the player to level 2
// Screenshots (menu.png, phase-one.png, after-context-loss.png, after-reload.png) and results.json go to OUTDIR.
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import puppeteer from 'puppeteer-core';

const [base, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'timberyard-chromium-'));
const results = { checks: [], consoleErrors: [], consoleWarnings: [] };
let failed = false;
function check(name, ok, detail = '') {
  results.checks.push({ name, ok, detail });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failed = true;
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--autoplay-policy=no-user-gesture-required', '--window-size=540,960'],
});

// One page load; `trace` collects the game's trace lines (written to the console).
async function open(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const trace = [];
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') results.consoleErrors.push(text);
    else if (m.type() === 'warning' || m.type() === 'warn') results.consoleWarnings.push(text);
    if (text.startsWith('{"t"')) {
      try { trace.push(JSON.parse(text)); } catch (e) { /* a line cut by the console: ignore */ }
    }
  });
  page.on('pageerror', (e) => results.consoleErrors.push('page error: ' + e.message));
  page.on('requestfailed', (r) => results.consoleErrors.push('request failed: ' + r.url()));
  await page.goto(base + query, { waitUntil: 'load' });
  return { page, trace };
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, fn, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(200)) if (await fn()) return true;
  console.log(`  (gave up waiting for ${what} after ${seconds} s)`);
  return false;
}
const has = (trace, ev, value) => trace.some((e) => e.ev === ev && (value === undefined || e.value === value || e.name === value));

try {
  // 1. The main menu.
  let { page, trace } = await open('?trace=/dev/stdout');
  check('the page starts the game', await waitFor('start', () => page.evaluate(() => !!(window.timberyard && window.timberyard.events.some((e) => e.what === 'started'))), 60));
  check('the main menu is shown', await waitFor('the menu', () => has(trace, 'screen', 'MainMenu') && has(trace, 'state', 'MainMenu'), 60));
  const firstLevel = trace.find((e) => e.ev === 'scene_loaded' && e.name !== 'Splash');
  check('a fresh browser starts at level 1', !!firstLevel && firstLevel.name === 'Level01', firstLevel ? firstLevel.name : 'no level');
  await sleep(1500);
  await page.screenshot({ path: path.join(outDir, 'menu.png') });

  // 2. A touch starts the level.
  await page.touchscreen.tap(270, 620);
  check('a touch starts the level', await waitFor('InGame', () => has(trace, 'state', 'InGame'), 20));
  check('the first truck shoots', await waitFor('a shot', () => trace.some((e) => e.ev === 'shot'), 20));
  await sleep(2500);
  await page.screenshot({ path: path.join(outDir, 'phase-one.png') });

  // A phone that takes the GPU away: the context is lost and given back; the game draws on.
  const shotsBefore = trace.filter((e) => e.ev === 'shot').length;
  await page.evaluate(async () => {
    const lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    lose.loseContext();
    await new Promise((r) => setTimeout(r, 500));
    lose.restoreContext();
  });
  check('a lost WebGL context is restored with a new renderer', await waitFor('the renderer', () => page.evaluate(() => window.timberyard.events.some((e) => e.what === 'renderer')), 10));
  check('the level plays on after it', await waitFor('more shots', () => trace.filter((e) => e.ev === 'shot').length > shotsBefore, 10));
  await sleep(1000);
  await page.screenshot({ path: path.join(outDir, 'after-context-loss.png') });
  await page.close();

  // 3. Level01 to its win with the built-in player that steers through the gates.
  ({ page, trace } = await open('?scene=Level01&autoplay=steer&until=win&seed=3&trace=/dev/stdout'));
  const ended = await waitFor('the win', () => page.evaluate(() => !!(window.timberyard && window.timberyard.ended)), 420);
  check('autoplay wins Level01', ended && has(trace, 'state', 'Win'), ended ? `last states ${trace.filter((e) => e.ev === 'state').map((e) => e.value).join(' ')}` : 'no end');
  const saves = trace.filter((e) => e.ev === 'save');
  const lastSave = saves[saves.length - 1];
  check('the win is saved', !!lastSave && lastSave.fakeLevelNumber === 2, lastSave ? `fakeLevelNumber ${lastSave.fakeLevelNumber}` : 'no save');
  check('the save reaches IndexedDB', await waitFor('a sync', () => page.evaluate(() => (window.timberyard.syncs || 0) > 0), 20));
  results.stats = await page.evaluate(() => window.timberyard.stats);
  console.log('  frame statistics: ' + JSON.stringify(results.stats));
  await page.close();

  // 4. The save survives a reload.
  ({ page, trace } = await open('?trace=/dev/stdout'));
  check('after a reload the menu is shown again', await waitFor('the menu', () => has(trace, 'screen', 'MainMenu'), 60));
  const level = trace.find((e) => e.ev === 'scene_loaded' && e.name !== 'Splash');
  check('after a reload the player is at level 2', !!level && level.name === 'Level02', level ? level.name : 'no level');
  await sleep(1500);
  await page.screenshot({ path: path.join(outDir, 'after-reload.png') });
  await page.close();
} catch (e) {
  check('the run completes', false, String(e && e.stack || e));
}
check('no console errors', results.consoleErrors.length === 0, results.consoleErrors.slice(0, 5).join(' | '));
if (results.consoleWarnings.length) console.log(`  console warnings: ${results.consoleWarnings.slice(0, 5).join(' | ')}`);
fs.writeFileSync(path.join(outDir, 'results.json'), JSON.stringify(results, null, 2));
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
