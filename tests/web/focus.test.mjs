// SPDX-License-Identifier: MIT
// The focus pause: while the page is hidden the PC stands still (no frame,
// no fall, no sound), and goes on where it stood when the page is shown.
// Headless chromium never hides a page by itself, so the test tells the
// page it was hidden the way a browser does: the document's visibility
// state and its visibilitychange event.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {
  awaitCanvas, canvasPixels, canvasUntil, instructionsUp, openSite, tap, topLit,
} from './harness.mjs';

async function setHidden(page, hidden) {
  await page.evaluate((hide) => {
    Object.defineProperty(document, 'hidden', {value: hide, configurable: true});
    Object.defineProperty(document, 'visibilityState',
        {value: hide ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function openGame(browser, site, query) {
  const page = await browser.newPage();
  await page.goto(site.url + '?run=vorblix' + query);
  await awaitCanvas(page, instructionsUp, 'the instructions');
  await tap(page, 'Space');  // past the instructions
  await awaitCanvas(page, (s) => !instructionsUp(s) && topLit(s, 79) >= 0, 'the first block');
  return page;
}

test('the block stands still while the page is hidden', async (t) => {
  const {site, browser} = await openSite(t);

  const page = await openGame(browser, site, '');
  await setHidden(page, true);
  // Hidden, the PC shows nothing new: the block stays where it was drawn.
  // The page's speaker says when the PC has stopped.
  await page.waitForFunction(() => globalThis.pcWebSpeaker.paused, null, {timeout: 20000})
      .catch(() => assert.fail('the PC did not stop when the page was hidden'));
  const before = topLit(await canvasPixels(page), 79);
  // A deliberate hold: the time the block must stand still in.
  await page.waitForTimeout(1500);
  assert.equal(topLit(await canvasPixels(page), 79), before, 'the block fell while hidden');
  await setHidden(page, false);
  // Shown again, it falls on from there, not from where 1.5 s would have
  // taken it: the next rows come one by one.
  const {seen, shot} = await canvasUntil(page, (s) => topLit(s, 79) > before, 5000);
  assert.ok(seen, 'the block did not fall after the pause');
  assert.ok(topLit(shot, 79) - before <= 14, `it jumped from ${before} to ${topLit(shot, 79)}`);

  // With focus_pause=0 the hidden page plays on.
  const playing = await openGame(browser, site, '&focus_pause=0');
  await setHidden(playing, true);
  const start = topLit(await canvasPixels(playing), 79);
  assert.ok((await canvasUntil(playing, (s) => topLit(s, 79) > start, 5000)).seen,
      'the block stood still although focus_pause=0');
});
