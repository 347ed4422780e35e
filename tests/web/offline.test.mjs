// SPDX-License-Identifier: MIT
// The site offline: loaded once, it plays its menu and a game with the
// server gone and the browser offline; a rebuilt site (a changed page and
// the worker the build writes for it) is played from the next load, and
// kept offline in its turn, the old copy removed.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {cp, readFile, writeFile, mkdtemp} from 'node:fs/promises';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {
  SITE, endGameAtOnce, freshProfile, openBrowser, removeProfile, runsDone, serve, tap,
} from './harness.mjs';

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');

async function menuWaits(page) {
  await page.waitForSelector('body[data-program="kw3"][data-waits="choice"]', {timeout: 20000});
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// What the build does after a change: the worker listed and versioned anew.
async function rebuildWorker(folder) {
  const worker = await readFile(path.join(folder, 'sw.js'), 'utf8');
  const files = JSON.parse(/var FILES = (\[.*\]);/.exec(worker)[1])
      .filter((name) => name !== './').map((name) => name.slice(2));
  execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${path.join(WEB, 'sw.js')}`,
    `-DFILES=${files.join(',')}`, '-P', path.join(WEB, 'site_worker.cmake')]);
}

test('the site plays offline once loaded and picks up a rebuilt site', async (t) => {
  const folder = await mkdtemp(path.join(tmpdir(), 'vorblix-site-'));
  await cp(SITE, folder, {recursive: true});
  let site = await serve(folder);
  const port = Number(new URL(site.url).port);
  const profile = await freshProfile();
  const browser = await openBrowser(profile);
  t.after(async () => {
    await browser.close().catch(() => {});
    site.close();
    await removeProfile(profile);
    await removeProfile(folder);
  });
  const page = browser.pages()[0];
  await page.goto(site.url);
  await menuWaits(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const first = await cacheNames(page);
  assert.equal(first.length, 1);

  // Offline: no server, no network.
  site.close();
  await browser.setOffline(true);
  await page.reload();
  await menuWaits(page);
  await page.waitForTimeout(300);
  await tap(page, 'Digit1');
  await page.waitForSelector('body[data-program="vorblix"][data-waits="instructions"]');
  await endGameAtOnce(page);
  const runs = await runsDone(page, 2);
  assert.deepEqual(runs.map((run) => [run.program, run.code]), [['kw3', 1], ['vorblix', 0]]);
  await menuWaits(page);

  // A new build on the same address: its page from the next load on.
  const index = path.join(folder, 'index.html');
  await writeFile(index, (await readFile(index, 'utf8'))
      .replace('<title>VORBLIX</title>', '<title>VORBLIX rebuilt</title>'));
  await rebuildWorker(folder);
  site = await serve(folder, {}, {port});
  await browser.setOffline(false);
  await page.reload();
  assert.equal(await page.title(), 'VORBLIX rebuilt');
  await menuWaits(page);
  // The new worker keeps its copy and removes the old one.
  let second = first;
  for (const end = Date.now() + 20000; Date.now() < end; await page.waitForTimeout(100)) {
    second = await cacheNames(page);
    if (second.length === 1 && second[0] !== first[0]) break;
  }
  assert.ok(second.length === 1 && second[0] !== first[0], `caches ${second}`);

  // And the new build is what stays offline.
  site.close();
  await browser.setOffline(true);
  await page.reload();
  assert.equal(await page.title(), 'VORBLIX rebuilt');
  await menuWaits(page);
});
