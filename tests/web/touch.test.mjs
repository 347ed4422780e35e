// SPDX-License-Identifier: MIT
// The page on a phone (touch, no keyboard): the keys the program waits for
// stand as buttons below the picture upright and beside it on its side, the
// picture as wide as the screen upright. A game started from the menu by a
// tap is played by taps to a name typed on the phone's keyboard and the
// table; the same game played with keys stores the same table. A key of a
// real keyboard takes the buttons away.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  canvasPixels, canvasUntil, freezeTimeOfDay, openSite, phone, runsDone, storeFile, storedFile,
  tableOfMinusOnes, tap, thawTimeOfDay, topLit, touch, touchKey,
} from './harness.mjs';

const FROZEN = '2026-01-01T10:00:00.100Z';

// The leftmost pixel column of the well with something in it (-1: none).
function leftmostLit(shot) {
  for (let x = 16; x < 142; ++x) {
    if (topLit(shot, x) >= 0) return x;
  }
  return -1;
}

async function waitsFor(page, program, what) {
  await page.waitForSelector(`body[data-program="${program}"][data-waits="${what}"]`,
      {timeout: 20000});
}

async function keysShown(page) {
  return page.locator('.pad .key').evaluateAll((keys) => keys.map((key) => key.dataset.code));
}

async function boxes(page) {
  return page.evaluate(() => Object.fromEntries(['screen', 'pad-left', 'pad-right'].map((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return [id, {left: box.left, right: box.right, top: box.top, bottom: box.bottom}];
  })));
}

async function shoot(page, name) {
  const file = path.join(tmpdir(), `vorblix-phone-${name}.png`);
  await page.screenshot({path: file});
  return file;
}

// The menu, 1, the game by taps: past the instructions, a move right, a
// pause and its end, Esc; then the name on the phone's keyboard and Enter,
// Esc on the table and on the menu. `press(code)` is a tap or a key.
async function playFromMenu(page, press, typeName) {
  await waitsFor(page, 'kw3', 'choice');
  await press('Digit1');
  await waitsFor(page, 'vorblix', 'instructions');
  await thawTimeOfDay(page);
  await press('Space');
  await waitsFor(page, 'vorblix', 'playing');
  assert.ok((await canvasUntil(page, (shot) => topLit(shot, 79) >= 0)).seen, 'no block entered');
  await press('ArrowRight');
  await press('KeyP');
  await waitsFor(page, 'vorblix', 'paused');
  await press('KeyP');
  await waitsFor(page, 'vorblix', 'playing');
  await press('Escape');
  await waitsFor(page, 'vorblix', 'entry');
  assert.match(await page.textContent('#keys'), /Enter takes it/);
  await typeName();
  await page.waitForTimeout(600);
  await press('Enter');
  await waitsFor(page, 'vorblix', 'table');
  assert.match(await page.textContent('#keys'), /^Esc leaves/);
  await press('Escape');
  await waitsFor(page, 'kw3', 'choice');
  await press('Escape');
  const runs = await runsDone(page, 3);
  assert.deepEqual(runs.map((run) => [run.program, run.code]),
      [['kw3', 1], ['vorblix', 0], ['kw3', 0]]);
  return storedFile(page, '/dos', 'VORBLIX.HIS');
}

test('a game on a phone by taps stores the table the keys store', async (t) => {
  const {site, browser} = await openSite(t, {}, {}, phone());
  await freezeTimeOfDay(browser, FROZEN);
  const page = browser.pages()[0];
  await storeFile(page, site.url, '/dos', 'VORBLIX.HIS', tableOfMinusOnes());
  await page.goto(site.url);
  await waitsFor(page, 'kw3', 'choice');
  // The page's menu has no entry 2 (no recordings are kept between runs).
  assert.deepEqual(await keysShown(page), ['Digit1', 'Digit3', 'Escape']);
  // Upright: the picture takes the width, the keys stand below it.
  let box = await boxes(page);
  assert.equal(box.screen.right - box.screen.left, 390);
  assert.ok(box['pad-left'].top >= box.screen.bottom && box['pad-right'].top >= box.screen.bottom,
      JSON.stringify(box));
  t.diagnostic(`menu: ${await shoot(page, 'menu')}`);

  const tapKey = async (code) => {
    await touch(page, touchKey(code));
    await page.waitForTimeout(150);
  };
  const table = await playFromMenu(page, async (code) => {
    if (code === 'Space' && (await keysShown(page)).includes('Space')) {
      await tapKey('Space');
      return;
    }
    const before = await keysShown(page);
    assert.ok(before.includes(code), `no touch key for ${code} among ${before}`);
    if (code === 'ArrowRight') t.diagnostic(`playing: ${await shoot(page, 'playing')}`);
    await tapKey(code);
  }, async () => {
    t.diagnostic(`entry: ${await shoot(page, 'entry')}`);
    await touch(page, '#name');
    // The phone's keyboard: text into the focused field, no key codes.
    for (const letter of 'ann') {
      await page.keyboard.insertText(letter);
      await page.waitForTimeout(200);
    }
    await page.keyboard.insertText('q');
    await page.waitForTimeout(200);
    await touch(page, touchKey('Backspace'));
    assert.equal(await page.inputValue('#name'), 'ann');
  });
  assert.ok(table, 'no table stored');

  // The same on a phone with a keyboard: the first key takes the buttons
  // away, and the game's end is the same table.
  const second = await openSite(t, {}, {}, phone());
  await freezeTimeOfDay(second.browser, FROZEN);
  const keyed = second.browser.pages()[0];
  await storeFile(keyed, second.site.url, '/dos', 'VORBLIX.HIS', tableOfMinusOnes());
  await keyed.goto(second.site.url);
  await waitsFor(keyed, 'kw3', 'choice');
  assert.equal((await keysShown(keyed)).length, 3);
  const byKeys = await playFromMenu(keyed, async (code) => {
    await tap(keyed, code, 120);
    assert.deepEqual(await keysShown(keyed), [], 'the touch keys stayed after a key');
  }, async () => {
    for (const key of ['KeyA', 'KeyN', 'KeyN']) await tap(keyed, key, 80);
  });
  assert.deepEqual(byKeys, table);
});

test('on its side the keys stand beside the picture', async (t) => {
  const {site, browser} = await openSite(t, {}, {}, phone(true));
  const page = browser.pages()[0];
  await page.goto(site.url + '?run=vorblix');
  await waitsFor(page, 'vorblix', 'instructions');
  await touch(page, touchKey('Space'));
  await waitsFor(page, 'vorblix', 'playing');
  assert.deepEqual(await keysShown(page), ['ArrowLeft', 'ArrowRight', 'Space', 'KeyP', 'Escape']);
  const box = await boxes(page);
  assert.ok(box['pad-left'].right <= box.screen.left && box['pad-right'].left >= box.screen.right,
      JSON.stringify(box));
  assert.ok(box.screen.bottom <= 390, JSON.stringify(box));
  // Held is held: the block slides on while Right stays down, column
  // after column (a tap moves it one, see game.test.mjs).
  const {shot} = await canvasUntil(page, (s) => leftmostLit(s) >= 0);
  const from = leftmostLit(shot);
  await touch(page, touchKey('ArrowRight'), 900);
  t.diagnostic(`landscape: ${await shoot(page, 'landscape')}`);
  const to = leftmostLit(await canvasPixels(page));
  assert.ok(to - from >= 3 * 9, `the block went from x ${from} to ${to}`);
});
