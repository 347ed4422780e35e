// SPDX-License-Identifier: MIT
// The speaker as the page schedules it: every change of the square wave's
// frequency and of its gate is recorded from an instrumented Web Audio
// context, with the audio-clock time it was placed at. The page's time of
// day is frozen where the first three blocks, dropped into the middle
// column, are of one colour (the desktop speaker test's deal): the landing
// click (55 Hz) and the vanishing line's click (110 Hz) must each last
// about one frame, 1/70 s. A silence suspends the audio context, and the
// next click wakes it, is played and still lasts its frame.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {
  awaitCanvas, freezeTimeOfDay, instructionsUp, openSite, tap, topLit, waitUntil,
} from './harness.mjs';

const FROZEN = '2026-01-01T09:01:14.000Z';
const FRAME = 1 / 70;

// Records [what, value, time] for every scheduled change: what is
// 'frequency' for an oscillator's, 'gain' for a gain node's.
function instrumentAudio() {
  globalThis.pcAudioLog = [];
  const roles = new WeakMap();
  const context = globalThis.AudioContext.prototype;
  const createOscillator = context.createOscillator;
  context.createOscillator = function () {
    const node = createOscillator.call(this);
    roles.set(node.frequency, 'frequency');
    return node;
  };
  const createGain = context.createGain;
  context.createGain = function () {
    const node = createGain.call(this);
    roles.set(node.gain, 'gain');
    return node;
  };
  for (const call of ['suspend', 'resume']) {
    const original = context[call];
    context[call] = function () {
      globalThis.pcAudioLog.push([call, 0, this.currentTime]);
      return original.call(this);
    };
  }
  const setValueAtTime = AudioParam.prototype.setValueAtTime;
  AudioParam.prototype.setValueAtTime = function (value, time) {
    globalThis.pcAudioLog.push([roles.get(this) || '?', value, time]);
    return setValueAtTime.call(this, value, time);
  };
}

// The clicks: a gate opened at a frequency and closed again, with length
// and end.
function clicks(log) {
  const found = [];
  let hertz = 0;
  let opened = -1;
  for (const [what, value, time] of log) {
    if (what === 'frequency') {
      hertz = value;
    } else if (what === 'gain' && value > 0) {
      opened = time;
    } else if (what === 'gain' && opened >= 0) {
      found.push({hertz, length: time - opened, end: time});
      opened = -1;
    }
  }
  return found;
}

test('the landing and vanishing clicks last a frame each', async (t) => {
  const {site, browser} = await openSite(t);
  await freezeTimeOfDay(browser, FROZEN);
  await browser.addInitScript(instrumentAudio);
  const page = browser.pages()[0];
  await page.goto(site.url + '?run=vorblix');
  // Nothing sounds before the first key (browsers start sound only then),
  // though the program has run up to the instructions' key wait.
  await awaitCanvas(page, instructionsUp, 'the instructions');
  assert.deepEqual(await page.evaluate(() => globalThis.pcAudioLog), []);

  await tap(page, 'Space');  // past the instructions
  for (let block = 0; block < 3; ++block) {
    // The block entered at the top; dropped, it lands in the middle column.
    await awaitCanvas(page, (s) => !instructionsUp(s) && topLit(s, 79) >= 0 && topLit(s, 79) < 40,
        `block ${block + 1} entering`);
    await tap(page, 'Space');
    // Landed on the floor or the blocks before it (rows 168, 154, 140),
    // or gone with its line.
    await awaitCanvas(page, (s) => topLit(s, 79) < 0 || topLit(s, 79) >= 130,
        `block ${block + 1} landing`);
  }
  // The clicks are logged once they end: the three landings and the
  // line's vanishing.
  let found = [];
  const of = (hertz) => found.filter((c) => c.hertz === hertz);
  await waitUntil(async () => {
    found = clicks(await page.evaluate(() => globalThis.pcAudioLog));
    return of(55).length >= 3 && of(110).length >= 1;
  });
  assert.ok(of(55).length >= 3, `three landings, not ${JSON.stringify(found)}`);
  assert.ok(of(110).length >= 1, `a line vanished, not ${JSON.stringify(found)}`);
  t.diagnostic(found.map((c) => `${c.hertz} Hz ${(c.length * 1000).toFixed(2)} ms`).join(', '));
  const frameLong = (click) => assert.ok(Math.abs(click.length - FRAME) < FRAME / 2,
      `a ${click.hertz} Hz click of ${(click.length * 1000).toFixed(1)} ms`);
  [...of(55), ...of(110)].forEach(frameLong);

  // The silence while the next block falls suspends the context.
  const state = () => page.evaluate(() => globalThis.pcWebSpeaker.context.state);
  assert.ok(await waitUntil(async () => (await state()) === 'suspended', 5000),
      `the context ${await state()} through a silence`);
  const heard = found.length;
  await awaitCanvas(page, (s) => topLit(s, 79) >= 0 && topLit(s, 79) < 40, 'the next block');
  await tap(page, 'Space');
  await waitUntil(async () => {
    found = clicks(await page.evaluate(() => globalThis.pcAudioLog));
    return found.length > heard;
  });
  const landing = found[heard];
  assert.ok(landing && landing.hertz === 55, `a landing after the silence, not ${JSON.stringify(landing)}`);
  frameLong(landing);
  // Played: the context runs again, its clock past the click's end.
  const played = () => page.evaluate((end) => {
    const context = globalThis.pcWebSpeaker.context;
    return context.state === 'running' && context.currentTime > end;
  }, landing.end);
  assert.ok(await waitUntil(played, 5000), `the click after the silence not played (${await state()})`);
  const log = await page.evaluate(() => globalThis.pcAudioLog);
  assert.ok(log.some(([what]) => what === 'resume'), 'woken by a resume');
});
