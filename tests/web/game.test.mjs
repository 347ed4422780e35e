// SPDX-License-Identifier: MIT
// VORBLIX in the page, played the way a player plays it: the instructions
// answered, a block moved, a pause, Esc, a drop, a name typed on the
// high-score panel, the table and Esc again. The page's time of day is
// frozen at the moment a headless run with the same keys takes its seed,
// so both deal the same blocks in the same colours: each screen is compared
// with that run's snapshot, exactly where the picture does not depend on
// how long the real keys were held. The table is then found again in a
// browser closed and opened again.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  SITE, canvasPixels, canvasUntil, compareWithSnap, freezeTimeOfDay, freshProfile,
  headlessGame, openBrowser, readIndexedPng, removeProfile, serve, storeFile, tableOfMinusOnes, tap,
  thawTimeOfDay,
} from './harness.mjs';

// The headless runs: the first plays as the test does in the page (and
// as the window's test does: the script is theirs, one fixture), the
// second (the same folder, so the first one's table) only enters BOB.
const FIRST = readFileSync(new URL('../e2e/fixtures/played_game.keys', import.meta.url), 'utf8');
const SECOND = `@10 snap instructions
@20 tap Space
@40 tap Esc
@50 snap entry
@55 type BOB
@65 tap Enter
@75 snap table
@85 tap Esc
`;
// Headless takes its seed 100 ms in: the page's frozen time is that moment.
const CLOCK = '10:00:00.00';
const FROZEN = '2026-01-01T10:00:00.100Z';

const SCREEN = [{x0: 0, y0: 0, x1: 319, y1: 199}];
const AROUND_THE_WELL = [{x0: 0, y0: 0, x1: 15, y1: 199}, {x0: 16, y0: 182, x1: 141, y1: 199},
  {x0: 142, y0: 0, x1: 319, y1: 199}];
const always = () => true;
const never = () => false;
// While paused every colour group is grey; the text ramps keep the glyphs'
// noise, drawn afresh every frame from the generator.
const fixedWhilePaused = (index) => index === 0 || index >= 44;

async function awaitScreen(page, snap, areas, exact, what) {
  let result;
  const {seen} = await canvasUntil(page, (shot) => {
    result = compareWithSnap(shot, snap, areas, exact);
    return result.exactWrong === 0 && result.maskWrong === 0;
  });
  if (!seen) {
    const file = path.join(tmpdir(), `vorblix-web-${what.replace(/\W+/g, '-')}.png`);
    await page.screenshot({path: file});
    what += ` (the page as it stood: ${file})`;
  }
  assert.ok(seen, `${what}: ${result.exactWrong} of ${result.exactChecked} colours and ` +
      `${result.maskWrong} of ${result.maskChecked} places differ; first ${result.first}`);
}

// Something lights the pixel column x of the well or its entry row.
function columnLit(shot, x) {
  for (let y = 0; y < 182; ++y) {
    const i = (y * shot.width + x) * 4;
    if (shot.data[i] + shot.data[i + 1] + shot.data[i + 2] > 0) return true;
  }
  return false;
}

// The lit pixels in the gap between the well and the panels, where PAUSED
// stands while the game is paused.
function lettersInGap(shot) {
  let lit = 0;
  for (let y = 62; y <= 137; ++y) {
    for (let x = 153; x <= 160; ++x) {
      const i = (y * shot.width + x) * 4;
      lit += shot.data[i] + shot.data[i + 1] + shot.data[i + 2] > 0 ? 1 : 0;
    }
  }
  return lit;
}

async function exitOfRun(page) {
  await page.waitForFunction(() => window.pcRuns.length > 0, null, {timeout: 20000});
  return page.evaluate(() => window.pcRuns[window.pcRuns.length - 1]);
}

test('VORBLIX in the page plays as headless and keeps its table', async (t) => {
  const reference = await headlessGame(tableOfMinusOnes(),
      [{script: FIRST, clock: CLOCK}, {script: SECOND, clock: CLOCK}]);
  const snap = {};
  for (const name of ['instructions', 'paused', 'dropped', 'entry', 'named', 'table']) {
    snap[name] = await readIndexedPng(path.join(reference, `run0-${name}.png`));
  }
  const secondInstructions = await readIndexedPng(path.join(reference, 'run1-instructions.png'));
  const secondEntry = await readIndexedPng(path.join(reference, 'run1-entry.png'));
  const secondTable = await readIndexedPng(path.join(reference, 'run1-table.png'));
  const site = await serve(SITE);
  const profile = await freshProfile();
  // Whichever browser is open when an assertion fails is closed here, or
  // node would wait for it until CTest's timeout.
  let browser = null;
  t.after(async () => {
    if (browser) await browser.close().catch(() => {});
    site.close();
    await removeProfile(profile);
    await removeProfile(reference);
  });

  browser = await openBrowser(profile);
  await freezeTimeOfDay(browser, FROZEN);
  let page = browser.pages()[0];
  await storeFile(page, site.url, '/dos', 'VORBLIX.HIS', tableOfMinusOnes());
  await page.goto(site.url + '?run=vorblix');

  await awaitScreen(page, snap.instructions, SCREEN, always, 'the instructions');
  await thawTimeOfDay(page);
  await tap(page, 'Space');
  assert.ok((await canvasUntil(page, (s) => columnLit(s, 79))).seen, 'no block entered');
  // A tenth of a second of Right starts the slide, which goes on to the
  // next column by itself; P once it stands there.
  await tap(page, 'ArrowRight', 100);
  assert.ok((await canvasUntil(page, (s) => columnLit(s, 88) && !columnLit(s, 87))).seen,
      'the block did not move one column');
  await tap(page, 'KeyP');
  await awaitScreen(page, snap.paused, AROUND_THE_WELL, fixedWhilePaused, 'paused, around the well');
  await tap(page, 'Escape');  // ends the pause, not the game: PAUSED goes
  assert.ok((await canvasUntil(page, (s) => lettersInGap(s) === 0)).seen, 'the pause did not end');
  // The pause ends in a new colour scheme, drawn from the generator after
  // as many frames of glyph noise as the pause lasted: from here on the
  // colours are the page's own, the places the same.
  await tap(page, 'Space');
  await awaitScreen(page, snap.dropped, [{x0: 86, y0: 166, x1: 107, y1: 181}], never,
      'the dropped block');
  await tap(page, 'Escape');  // ends the game: 0 points beat -1
  await awaitScreen(page, snap.entry, SCREEN, never, 'the name entry');
  for (const key of ['KeyA', 'KeyN', 'KeyN']) await tap(page, key);
  // The name is drawn from a fixed seed in the text colours.
  await awaitScreen(page, snap.named, SCREEN, (i) => i < 16 && i !== 0, 'the typed name');
  // Enter stays down until the table is up: its release there would be
  // "any other key" and start the next game.
  await page.keyboard.down('Enter');
  await awaitScreen(page, snap.table, SCREEN, never, 'the table');
  await tap(page, 'Escape', 100);
  await page.keyboard.up('Enter');
  const first = await exitOfRun(page);
  assert.equal(first.code, 0, first.output);
  assert.equal(first.program, 'vorblix');
  assert.match(await page.textContent('#ended-text'), /VORBLIX has ended/);
  // The exit screen stays on the canvas, in text mode.
  assert.equal((await canvasPixels(page)).screen, 'text');
  await browser.close();

  // The browser opened again on the same profile: the table is there.
  browser = await openBrowser(profile);
  await freezeTimeOfDay(browser, FROZEN);
  page = browser.pages()[0];
  await page.goto(site.url + '?run=vorblix');
  // Its top score is the first game's: the stored table was read.
  await awaitScreen(page, secondInstructions, SCREEN, always, 'the second game\'s instructions');
  await thawTimeOfDay(page);
  await tap(page, 'Space');
  assert.ok((await canvasUntil(page, (s) => columnLit(s, 79))).seen, 'no block entered');
  await tap(page, 'Escape');
  await awaitScreen(page, secondEntry, SCREEN, never, 'the second name entry');
  for (const key of ['KeyB', 'KeyO', 'KeyB']) await tap(page, key);
  await page.keyboard.down('Enter');
  await awaitScreen(page, secondTable, SCREEN, always, 'the table of both runs');
  await tap(page, 'Escape', 100);
  await page.keyboard.up('Enter');
  assert.equal((await exitOfRun(page)).code, 0);
  await browser.close();
});
