// SPDX-License-Identifier: MIT
// The site on servers other than the tests' own: .wasm as application/
// octet-stream with nosniff (common on static servers) plays the menu, a
// game and the menu again, with no error in the console and no file
// missing, and the site is installable as an app. The address's settings
// the page cannot use are each named in a notice while the menu plays on;
// the key line follows what each program waits for;
// a wasm file that does not compile is the page's failure, not a key's.
// Opened from disk, the page says how to serve it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  SITE, consoleErrors, endGameAtOnce, openSite, runsDone, tap,
} from './harness.mjs';

// The page's menu waits for its key; the game's instructions for theirs.
async function menuWaits(page) {
  await page.waitForSelector('body[data-program="kw3"][data-waits="choice"]', {timeout: 20000});
}
async function gameWaits(page) {
  await page.waitForSelector('body[data-program="vorblix"][data-waits="instructions"]',
      {timeout: 20000});
}

test('served as application/octet-stream with nosniff, the menu plays cleanly', async (t) => {
  const {site, browser} = await openSite(t, {},
      {types: {'.wasm': 'application/octet-stream'}, nosniff: true});
  const page = browser.pages()[0];
  const errors = consoleErrors(page);
  await page.goto(site.url);
  await menuWaits(page);
  assert.match(await page.textContent('#keys'), /^1 VORBLIX · 3 keyboard test · Esc leave/);
  await page.waitForTimeout(300);
  await tap(page, 'Digit1');
  let runs = await runsDone(page, 1);
  assert.deepEqual([runs[0].program, runs[0].code, runs[0].output], ['kw3', 1, '']);
  await gameWaits(page);
  await endGameAtOnce(page);
  runs = await runsDone(page, 2);
  assert.deepEqual([runs[1].program, runs[1].code], ['vorblix', 0]);
  await menuWaits(page);
  // The keyboard test, its picture, and the menu again.
  await tap(page, 'Digit3');
  await page.waitForSelector('body[data-program="kw6"][data-waits="keytest"]');
  assert.match(await page.textContent('#keys'), /Esc ends it/);
  await tap(page, 'Escape');
  await page.waitForSelector('body[data-program="kw6"][data-waits="choice"]');
  assert.match(await page.textContent('#keys'), /^Esc goes back/);
  await tap(page, 'Escape');
  await menuWaits(page);
  await tap(page, 'Escape');
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await page.textContent('#ended-text'), 'The menu has ended.');
  assert.deepEqual(errors, []);
  assert.deepEqual(site.requests.filter((r) => r.status >= 400), []);

  // Installable: Chromium finds nothing missing (manifest, icons, worker).
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.context().newCDPSession(page);
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await (await page.request.get(site.url + 'manifest.webmanifest')).json();
  assert.ok(manifest.icons.some((icon) => icon.sizes === '256x256'), 'no large icon');
});

test('settings the page cannot use are named and left out; the menu plays', async (t) => {
  const {site, browser} = await openSite(t, {
    'game.keys': '# recorded in a page: program "VORBLIX.EXE", parameters "", PCHOST_ADAPTER=vga\n',
  });
  const page = browser.pages()[0];
  const long = 'x'.repeat(300);
  await page.goto(site.url + '?volume=abc&focus_pause=yes&fullscreen=1&colour=red&run=tetris' +
      '&volume=' + long + '&play=game.keys');
  await menuWaits(page);
  const notices = await page.locator('#notices li').allTextContents();
  assert.deepEqual(notices, [
    '?volume="abc" is not a volume 0..100: the default is used',
    '?focus_pause="yes" is not 0 or 1: the default is used',
    '?"colour" is not a setting of this page: left out',
    '?run="tetris" is not a program of this page (vorblix): the menu is shown',
  ]);
  // A repeated name: the first counts, as URLSearchParams.get gives it.
  assert.equal(await page.textContent('#keys'), 'a recording is waiting: press 1');
  assert.equal((await page.evaluate(() => window.pcRuns)).length, 0);

  // Each line at most 80 characters, a value cut as the layer cuts one.
  await page.goto(site.url + '?volume=' + long);
  const cut = await page.locator('#notices li').allTextContents();
  assert.equal(cut.length, 1);
  assert.ok(cut[0].length <= 80 && cut[0].startsWith('?volume="xxxxxxxx'), cut[0]);
  await menuWaits(page);

  await page.goto(site.url + '?volume=30&focus_pause=0&run=vorblix');
  await gameWaits(page);
  assert.equal(await page.locator('#notices li').count(), 0);
});

test('a wasm file that does not compile ends the page as a failure', async (t) => {
  const {site, browser} = await openSite(t, {'kw3.wasm': 'not a program'});
  const page = browser.pages()[0];
  await page.goto(site.url);
  const runs = await runsDone(page, 1);
  assert.equal(runs[0].code, null);
  await page.waitForSelector('#ended:not([hidden])');
  const said = await page.textContent('#ended-text');
  assert.match(said, /^KW stopped: /);
  assert.ok(said.length <= 80, said);
});

test('opened from disk, the page says how to serve it', async (t) => {
  const {browser} = await openSite(t);
  const page = browser.pages()[0];
  const errors = consoleErrors(page);
  await page.goto('file://' + path.join(SITE, 'index.html'));
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await page.textContent('#ended-text'),
      'Opened from disk: serve this folder (make web-run, or any static server).');
  assert.equal(await page.isVisible('#again'), false);
  assert.deepEqual(errors, []);
});
