// SPDX-License-Identifier: MIT
// The web edition measured in Debian's chromium: the site's download sizes
// (as they lie, gzip and brotli), the time from opening the page to the
// menu picture, the page's processor time while VORBLIX plays (the
// browser's own TaskDuration over the play), and the retrace period the
// program saw, median and 99th percentile, against 1/70 s.
// Usage: node bench/web_page.mjs [SITE] [SECONDS]   (default build-web/site, 10)
// Needs playwright-core in tests/web (npm ci --prefix tests/web).
import {readdir, readFile} from 'node:fs/promises';
import path from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';
import {freshProfile, openBrowser, removeProfile, serve, tap} from '../tests/web/harness.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const seconds = Number(process.argv[3] || 10);

async function sizes() {
  const rows = [];
  const names = (await readdir(site, {recursive: true, withFileTypes: true}))
      .filter((entry) => entry.isFile())
      .map((entry) => path.relative(site, path.join(entry.parentPath ?? entry.path, entry.name)))
      .sort();
  for (const name of names) {
    const data = await readFile(path.join(site, name));
    rows.push({
      name,
      raw: data.length,
      gzip: gzipSync(data, {level: 9}).length,
      brotli: brotliCompressSync(data, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length,
    });
  }
  const sum = (names) => {
    const total = {raw: 0, gzip: 0, brotli: 0};
    for (const row of rows.filter((r) => names.includes(r.name))) {
      for (const key of Object.keys(total)) total[key] += row[key];
    }
    return total;
  };
  for (const row of rows) {
    console.log(`${row.name.padEnd(21)} ${String(row.raw).padStart(8)} ` +
        `${String(row.gzip).padStart(8)} ${String(row.brotli).padStart(8)}`);
  }
  const page = ['index.html', 'page.js', 'page.css'];
  const show = (what, total) => console.log(`${what}: ${(total.raw / 1024).toFixed(1)} KiB, ` +
      `gzip ${(total.gzip / 1024).toFixed(1)} KiB, brotli ${(total.brotli / 1024).toFixed(1)} KiB`);
  show('the game alone (?run=vorblix)', sum([...page, 'vorblix.js', 'vorblix.wasm']));
  show('the menu and the game', sum([...page, 'vorblix.js', 'vorblix.wasm', 'kw.js', 'kw3.wasm',
    'menu.gif']));
  show('the offline worker (sw.js)', sum(['sw.js']));
  show('the app manifest and its icons',
      sum(rows.map((r) => r.name).filter((n) => n === 'manifest.webmanifest' || n.startsWith('icons/'))));
  show('the whole site', sum(rows.map((r) => r.name)));
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function measure() {
  const server = await serve(site);
  const profile = await freshProfile();
  const browser = await openBrowser(profile);
  try {
    const page = browser.pages()[0];
    const times = [];
    for (let i = 0; i < 5; ++i) {
      await page.goto(server.url);
      await page.waitForFunction(() => window.pcFirstPicture !== undefined, null, {timeout: 20000});
      times.push(await page.evaluate(() => window.pcFirstPicture));
    }
    times.sort((a, b) => a - b);
    console.log(`opening the page to the menu picture: median ${times[2].toFixed(0)} ms ` +
        `(of 5 loads, ${times[0].toFixed(0)} to ${times[4].toFixed(0)} ms)`);

    await browser.addInitScript(() => {
      globalThis.pcPacingLog = [];
    });
    await page.goto(server.url + '?run=vorblix');
    await page.waitForFunction(() => window.pcFirstPicture !== undefined);
    await page.waitForTimeout(500);
    await tap(page, 'Space');  // past the instructions
    await page.waitForTimeout(500);
    const cdp = await browser.newCDPSession(page);
    await cdp.send('Performance.enable', {timeDomain: 'timeTicks'});
    const metric = async () => {
      const {metrics} = await cdp.send('Performance.getMetrics');
      const get = (name) => metrics.find((m) => m.name === name).value;
      return {task: get('TaskDuration'), script: get('ScriptDuration'), at: get('Timestamp')};
    };
    await page.evaluate(() => {
      globalThis.pcPacingLog.length = 0;
    });
    const before = await metric();
    // Played: a block slid now and then, dropped, the next one falling.
    const end = Date.now() + seconds * 1000;
    let turn = 0;
    while (Date.now() < end) {
      await tap(page, ++turn % 2 ? 'ArrowLeft' : 'ArrowRight', 300);
      await page.waitForTimeout(700);
      if (turn % 3 === 0) await tap(page, 'Space', 100);
    }
    const after = await metric();
    const log = await page.evaluate(() => globalThis.pcPacingLog.slice());
    const wall = after.at - before.at;
    console.log(`processor while playing ${wall.toFixed(1)} s: ` +
        `${((100 * (after.task - before.task)) / wall).toFixed(1)} % of a core ` +
        `(script ${((100 * (after.script - before.script)) / wall).toFixed(1)} %)`);
    const periods = [];
    for (let i = 1; i < log.length; ++i) periods.push(log[i] - log[i - 1]);
    periods.sort((a, b) => a - b);
    console.log(`retrace period over ${periods.length} frames: median ` +
        `${percentile(periods, 50).toFixed(2)} ms, 99th percentile ` +
        `${percentile(periods, 99).toFixed(2)} ms (1/70 s is 14.29 ms)`);
  } finally {
    await browser.close();
    server.close();
    await removeProfile(profile);
  }
}

await sizes();
await measure();
