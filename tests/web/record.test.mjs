// SPDX-License-Identifier: MIT
// Recorded games: a game played in the page with ?record=1 (moves, a slide
// held past the keyboard's repeat, drops, a name typed on the table, Esc)
// is offered as a download at the end; the desktop game replays it headless
// from the clock its head names, and must end with the very table the page
// stored and the score that table holds. The same recording played in the
// page with ?play= ends with that table too. Names ?play= must refuse are
// refused before anything runs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {
  awaitCanvas, canvasSteady, canvasUntil, endGameAtOnce, headlessGame, headlessKw,
  instructionsUp, openSite, removeProfile, runsDone, storeFile, storedFile, tableOfMinusOnes, tap,
  topLit, wellGone,
} from './harness.mjs';

const ENTRY_BYTES = 85;

// The scores a table file holds, each in its entry's last four bytes.
function scoresOf(table) {
  const scores = [];
  for (let at = 0; at + ENTRY_BYTES <= table.length; at += ENTRY_BYTES) {
    scores.push(table.readInt32LE(at + ENTRY_BYTES - 4));
  }
  return scores;
}

// A block stands in the top rows of the well, in whichever column.
function blockAtTop(shot) {
  for (let x = 18; x < 142; x += 4) {
    const top = topLit(shot, x);
    if (top >= 0 && top < 40) return true;
  }
  return false;
}

async function blockEntered(page) {
  assert.ok((await canvasUntil(page, blockAtTop)).seen, 'no block entered');
}

// A short game: the instructions, slides (one held past the repeat's delay),
// drops, Esc to end it, a name on the table, Esc to leave.
async function playShortGame(page) {
  await awaitCanvas(page, instructionsUp, 'the instructions');
  await tap(page, 'Space');
  await blockEntered(page);
  await tap(page, 'ArrowRight', 900);
  await tap(page, 'Space', 60);
  await blockEntered(page);
  await tap(page, 'ArrowLeft', 120);
  await tap(page, 'ArrowLeft', 40);
  await tap(page, 'Space');
  await blockEntered(page);
  await tap(page, 'Escape');  // ends the game: any score beats -1
  await awaitCanvas(page, wellGone, 'the name entry');
  for (const key of ['KeyA', 'KeyN', 'KeyN']) await tap(page, key, 80);
  // Enter stays down until the table is up, not long enough to repeat: its
  // release or a repeat there would be "any other key" and start the next
  // game. A deliberate hold, between the two.
  await page.keyboard.down('Enter');
  await page.waitForTimeout(300);
  await tap(page, 'Escape', 100);
  await page.keyboard.up('Enter');
}

async function gameEnded(page) {
  const [run] = await runsDone(page, 1, 30000);
  assert.equal(run.code, 0, run.output);
  await page.waitForSelector('#ended:not([hidden])');
  return run;
}

test('a game recorded in the page replays headless and in the page to the same end',
    async (t) => {
  const {site, browser} = await openSite(t);
  const page = browser.pages()[0];
  await storeFile(page, site.url, '/dos', 'VORBLIX.HIS', tableOfMinusOnes());
  await page.goto(site.url + '?run=vorblix&record=1');
  await playShortGame(page);
  const run = await gameEnded(page);
  assert.match(run.recording, /^vorblix-\d{8}-\d{6}\.keys$/);

  // The recording as the page offers it: a link on the ending page.
  const link = page.locator('#recordings a');
  assert.equal(await link.count(), 1);
  assert.equal(await link.getAttribute('download'), run.recording);
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  const script = await readFile(await download.path(), 'utf8');
  const lines = script.split('\n');
  assert.match(lines[0], /^# recorded in a page: program "VORBLIX\.EXE", parameters "", /);
  const clock = /^# PCHOST_CLOCK=(\d\d:\d\d:\d\d\.\d\d)$/.exec(lines[1]);
  assert.ok(clock, `no start clock in the head: ${lines[1]}`);
  const repeats = lines.filter((line) => / press Right$/.test(line)).length;
  assert.ok(repeats >= 3, `the held Right repeats as presses (${repeats} presses)`);

  const table = await storedFile(page, '/dos', 'VORBLIX.HIS');
  assert.ok(table, 'the page stored no table');
  const reference = await headlessGame(tableOfMinusOnes(),
      [{script, clock: clock[1], env: {PCHOST_SNAPSHOT_EXIT: 'end'}}]);
  t.after(() => removeProfile(reference));
  const replayed = await readFile(path.join(reference, 'VORBLIX.HIS'));
  assert.ok(replayed.equals(table), 'the headless replay ended with another table');
  const state = JSON.parse(await readFile(path.join(reference, 'run0-end.state.json'), 'utf8'));
  const best = Math.max(...scoresOf(table));
  assert.ok(best >= 0, 'the page entered no score');
  assert.equal(state.Score, best, 'the headless final score is not the page\'s');
  t.diagnostic(`score ${best}, ${lines.filter((l) => l.startsWith('@')).length} events`);

  // Played back in the page, on a fresh browser, the recording served
  // beside the site: the player's keys are not the game's, so the page is
  // left alone until the game ends.
  const {site: served, browser: again} = await openSite(t, {[run.recording]: script});
  const player = again.pages()[0];
  await storeFile(player, served.url, '/dos', 'VORBLIX.HIS', tableOfMinusOnes());
  await player.goto(served.url + '?run=vorblix&play=' + encodeURIComponent(run.recording));
  await canvasUntil(player, (shot) => shot.screen === 'picture');
  await tap(player, 'KeyP');  // not the game's while it plays
  await gameEnded(player);
  assert.ok((await storedFile(player, '/dos', 'VORBLIX.HIS')).equals(table),
      'the page\'s replay ended with another table');
});

test('?play= takes only a plain file name of a recording beside the page', async (t) => {
  const {site: served, browser} = await openSite(t, {
    'kw.keys': '# recorded in a page: program "KW9.EXE", parameters "", PCHOST_ADAPTER=vga\n',
  });
  const page = browser.pages()[0];
  const notPlain = (quoted) =>
    `?play=${quoted}: not a plain file name beside the page`;
  const cases = [
    ['../index.html', notPlain('"../index.html"')],
    ['keys/game.keys', notPlain('"keys/game.keys"')],
    ['http://127.0.0.1/x.keys', notPlain('"http://127.0.0.1..."')],
    ['x'.repeat(12000) + '.keys', '"' + 'x'.repeat(32) + '...": 404'],
    ['..', notPlain('".."')],
    ['.keys', notPlain('".keys"')],
    ['', notPlain('""')],
    ['a\u001b[31m.keys', notPlain('"a\\x1B[31m.keys"')],
    ['missing.keys', '"missing.keys": 404'],
    ['kw.keys', '"kw.keys" records "KW9.EXE", which this page does not run'],
  ];
  for (const [name, message] of cases) {
    await page.goto(served.url + '?run=vorblix&play=' + encodeURIComponent(name));
    await page.waitForSelector('#ended:not([hidden])');
    const said = await page.textContent('#ended-text');
    assert.equal(said, 'Not started: ' + message, name.substring(0, 40));
    assert.ok(said.length <= 80, said);
    assert.deepEqual(await page.evaluate(() => window.pcRuns), [], `${name}: a program ran`);
  }
});

test('the menu\'s runs are each recorded and offered at its end', async (t) => {
  const {site, browser} = await openSite(t);
  const page = browser.pages()[0];
  await page.goto(site.url + '?record=1');
  await canvasUntil(page, (shot) => shot.screen === 'picture' && shot.width !== 320);
  await canvasSteady(page, 'the menu');
  await tap(page, 'Digit1');
  await runsDone(page, 1);
  await canvasUntil(page, (shot) => shot.width === 320);
  await endGameAtOnce(page);
  await runsDone(page, 2);
  await canvasUntil(page, (shot) => shot.screen === 'picture' && shot.width !== 320);
  await canvasSteady(page, 'the menu again');
  await tap(page, 'Escape');
  const runs = await runsDone(page, 3);
  await page.waitForSelector('#ended:not([hidden])');
  const offered = await page.locator('#recordings a').evaluateAll(
      (links) => links.map((a) => a.getAttribute('download')));
  assert.deepEqual(offered, runs.map((r) => r.recording));
  assert.deepEqual(runs.map((r) => r.program), ['kw3', 'vorblix', 'kw3']);
  assert.equal(new Set(offered).size, 3, `names ${offered}`);
  assert.match(offered[0], /^kw3-\d{8}-\d{6}\.keys$/);
  // The menu's choice replays headless to the same exit code.
  const script = await page.locator('#recordings a').first().evaluate(
      (a) => fetch(a.href).then((response) => response.text()));
  const replay = await headlessKw('kw3', ['menu.gif'], script);
  t.after(() => removeProfile(replay.dir));
  assert.equal(replay.code, runs[0].code);
});
