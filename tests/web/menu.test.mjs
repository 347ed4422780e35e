// SPDX-License-Identifier: MIT
// The menu flow of the page, as menu/menu.sh runs it on the desktop: KW's
// configured copy shows the menu picture at its mode's size, "1" starts
// VORBLIX, "3" KW's keyboard test, the end of either brings the menu back,
// "2" (no entry of the page's menu, which has no recordings to watch) shows
// it again, Esc on it ends the page's menu with a page that says so and
// starts it again on request.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  canvasUntil, compareWithSnap, endGameAtOnce, headlessKw, openSite, readIndexedPng, removeProfile,
  runsDone, tap,
} from './harness.mjs';

test('the menu starts the game, comes back after it and ends on Esc', async (t) => {
  // The page's menu picture is the desktop build's page.gif.
  const reference = await headlessKw('kw3', ['page.gif'], '@5 snap menu\n@10 tap Esc\n');
  assert.equal(reference.code, 0);
  const menu = await readIndexedPng(path.join(reference.dir, 'snap-menu.png'));
  t.after(() => removeProfile(reference.dir));
  const {site, browser} = await openSite(t);
  const page = browser.pages()[0];
  await page.goto(site.url);

  const wholeMenu = [{x0: 0, y0: 0, x1: menu.width - 1, y1: menu.height - 1}];
  const showsMenu = (shot) => {
    const result = compareWithSnap(shot, menu, wholeMenu, () => true);
    return result.exactWrong === 0;
  };
  assert.ok((await canvasUntil(page, showsMenu)).seen, 'the menu picture, as headless shows it');

  await tap(page, 'Digit1');
  let runs = await runsDone(page, 1);
  assert.deepEqual([runs[0].program, runs[0].code], ['kw3', 1]);
  assert.equal(await page.getAttribute('body', 'data-program'), 'vorblix');
  assert.ok((await canvasUntil(page, (shot) => shot.width === 320 && !showsMenu(shot))).seen);
  await endGameAtOnce(page);
  runs = await runsDone(page, 2);
  assert.deepEqual([runs[1].program, runs[1].code], ['vorblix', 0]);
  assert.ok((await canvasUntil(page, showsMenu)).seen, 'the menu again after the game');

  // 3: KW's keyboard test in text mode, drawn in the page, then the
  // picture that Esc leaves; the menu again.
  await tap(page, 'Digit3');
  runs = await runsDone(page, 3);
  assert.deepEqual([runs[2].program, runs[2].code], ['kw3', 3]);
  assert.ok((await canvasUntil(page, (shot) => shot.screen === 'text')).seen, 'no keyboard test');
  await tap(page, 'Escape');
  assert.ok((await canvasUntil(page, (shot) => shot.screen === 'picture')).seen, 'no picture');
  await tap(page, 'Escape');
  runs = await runsDone(page, 4);
  assert.deepEqual([runs[3].program, runs[3].code], ['kw6', 0]);
  assert.ok((await canvasUntil(page, showsMenu)).seen, 'the menu again after the keyboard test');

  await tap(page, 'Digit2');
  runs = await runsDone(page, 5);
  assert.deepEqual([runs[4].program, runs[4].code], ['kw3', 2]);
  assert.ok((await canvasUntil(page, showsMenu)).seen, 'the menu again after 2');

  await tap(page, 'Escape');
  runs = await runsDone(page, 6);
  assert.deepEqual([runs[5].program, runs[5].code], ['kw3', 0]);
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.textContent('#ended-text'), /menu has ended/);
  await page.click('#again');
  assert.ok((await canvasUntil(page, showsMenu)).seen, 'the menu started again');
  assert.equal((await runsDone(page, 6)).length, 6);
});
