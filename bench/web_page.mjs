// SPDX-License-Identifier: MIT
// The web edition measured in Debian's chromium: the site's download sizes
// (as they lie, gzip and brotli), the time from opening the page to the
// menu picture, the page's processor time while VORBLIX plays (the
// browser's own TaskDuration over the play), and the retrace period the
// program saw, median and 99th percentile, against 1/70 s. Beside the page,
// in the same run and with the same keys at the same moments, the desktop
// game plays in its window on a private X server: the processor time of
// the page's renderer and of all the browser's processes against that of
// the desktop game and of it with its X server, as a ratio, and the busy
// threads of the page's renderer and of the browser's compositor.
// The browser is what a user has: a real window on an X server of its own,
// counted as the desktop game's is, with the graphics the browser chooses
// there (without a GPU: software compositing); `headless` measures the
// tests' headless browser instead.
// Usage: node bench/web_page.mjs [SITE] [SECONDS] [NATIVE_BUILD] [window|headless]
//   (default build-web/site, 10, build, window)
// Needs playwright-core in tests/web (npm ci --prefix tests/web); the
// side-by-side and the window need Xvfb and xdotool (left out with a note
// without them).
import {execFile, execFileSync, spawn} from 'node:child_process';
import {copyFile, mkdtemp, readdir, readFile, readlink, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';
import {freshProfile, openBrowser, removeProfile, serve, tap} from '../tests/web/harness.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const seconds = Number(process.argv[3] || 10);
const native = path.resolve(process.argv[4] || 'build');
const browserKind = process.argv[5] || 'window';
if (!['window', 'headless'].includes(browserKind)) {
  console.error(`web_page.mjs: "${browserKind}" is neither window nor headless`);
  process.exit(2);
}
const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString());
// Both show the picture at the same size, 960 x 720: the window at three
// times (its own choice on a screen of 1280 x 1024), the page's canvas in a
// viewport that leaves it that much beside the key line. Where no GPU
// composites, the browser's cost grows with the pixels it shows.
const WINDOW_SCALE = 3;
const PAGE_VIEWPORT = {width: 960, height: 756};

// The processor time (s) a process has used, from /proc.
async function cpuSeconds(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.substring(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / TICKS;
  } catch {
    return 0;  // gone
  }
}

// A process's threads' processor time (s) by thread name.
async function threadSeconds(pid) {
  const byName = {};
  let names = [];
  try {
    names = await readdir(`/proc/${pid}/task`);
  } catch {
    return byName;
  }
  for (const tid of names) {
    try {
      const stat = await readFile(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = stat.substring(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.substring(stat.lastIndexOf(')') + 2).split(' ');
      byName[name] = (byName[name] || 0) + (Number(fields[11]) + Number(fields[12])) / TICKS;
    } catch {
      // gone
    }
  }
  return byName;
}

// This process's descendants as {pid, command line}.
async function descendants() {
  const parent = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.substring(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone
    }
  }
  const mine = [];
  for (const pid of parent.keys()) {
    for (let up = parent.get(pid); up; up = parent.get(up)) {
      if (up === process.pid) {
        const command = await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '');
        mine.push({pid, command: command.split('\0').join(' ')});
        break;
      }
    }
  }
  return mine;
}

function missingTool(tools) {
  for (const tool of tools) {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`]);
    } catch {
      return `${tool} is missing`;
    }
  }
  return '';
}

// An X server of its own on a free display, a screen of 1280 x 1024:
// {pid, display, stop}, or {why} it could not start.
async function startX() {
  const missing = missingTool(['Xvfb']);
  if (missing) return {why: missing};
  const x = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-nolisten', 'tcp', '-screen', '0',
    '1280x1024x24'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await new Promise((resolve) => {
    let text = '';
    x.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    setTimeout(() => resolve(''), 10000);
  });
  if (!display) {
    x.kill();
    return {why: 'Xvfb did not start'};
  }
  return {pid: x.pid, display, stop: () => x.kill()};
}

// The desktop game in a window on an X server of its own, or {why} not.
async function startDesktop() {
  const missing = missingTool(['xdotool']);
  if (missing) return {why: missing};
  const x = await startX();
  if (x.why) return x;
  const display = x.display;
  const dir = await mkdtemp(path.join(tmpdir(), 'vorblix-bench-'));
  await copyFile(path.join(native, 'vorblix'), path.join(dir, 'VORBLIX.EXE'));
  const env = {...process.env, DISPLAY: display, PCHOST_VIDEO: 'window', PCHOST_FULLSCREEN: '0',
    PCHOST_SCALE: String(WINDOW_SCALE), SDL_AUDIODRIVER: 'dummy'};
  const game = spawn(path.join(dir, 'VORBLIX.EXE'), [], {cwd: dir, env, stdio: 'ignore'});
  const xdotool = (args) => new Promise((resolve) => {
    execFile('xdotool', args, {env}, (error, stdout) => resolve(error ? '' : stdout.trim()));
  });
  await xdotool(['search', '--sync', '--onlyvisible', '--name', '^VORBLIX$']);
  await new Promise((resolve) => setTimeout(resolve, 1000));  // SDL may replace its first window
  const window = (await xdotool(['search', '--onlyvisible', '--name', '^VORBLIX$'])).split('\n')[0];
  const NAMES = {ArrowLeft: 'Left', ArrowRight: 'Right', Space: 'space'};
  return {
    xPid: x.pid,
    gamePid: game.pid,
    hold: (key, ms) => xdotool(['windowfocus', '--sync', window, 'keydown', NAMES[key],
      'sleep', String(ms / 1000), 'keyup', NAMES[key]]),
    stop: () => {
      game.kill();
      x.stop();
    },
  };
}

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

// The browser's own part: a page that only changes a 16 x 16 square of a
// 320 x 200 canvas at every retrace (a 70 Hz timer), shown at the page's
// size and drawn as the page draws (its OffscreenCanvas, the changed
// rectangle alone), without a program or sound. What the page costs above
// this is its own; this much any page moving its picture pays here.
const REFERENCE_PAGE = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><link rel="stylesheet" href="page.css"></head>
<body><main id="stage"><canvas id="screen" width="320" height="200"></canvas></main>
<footer id="bar"></footer><script>
const context = document.getElementById('screen').transferControlToOffscreen()
    .getContext('2d', {alpha: false});
const square = new ImageData(16, 16);
let frame = 0;
setInterval(() => {
  square.data.fill(frame % 2 ? 255 : 0);
  context.putImageData(square, 100, (2 * frame++) % 184);
}, 1000 / 70);
</script></body></html>
`;

async function referenceCost(browser, page, x) {
  const folder = await mkdtemp(path.join(tmpdir(), 'vorblix-reference-'));
  await copyFile(path.join(site, 'page.css'), path.join(folder, 'page.css'));
  await writeFile(path.join(folder, 'index.html'), REFERENCE_PAGE);
  const server = await serve(folder);
  try {
    await page.goto(server.url);
    await page.waitForTimeout(1500);
    const pids = (await descendants()).filter((p) => /chrom/.test(p.command)).map((p) => p.pid);
    if (x) pids.push(x.pid);
    const total = async () => {
      let sum = 0;
      for (const pid of pids) sum += await cpuSeconds(pid);
      return {cpu: sum, wall: performance.now() / 1000};
    };
    const before = await total();
    await page.waitForTimeout(seconds * 1000);
    const after = await total();
    return (100 * (after.cpu - before.cpu)) / (after.wall - before.wall);
  } finally {
    server.close();
    await removeProfile(folder);
  }
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// The browser's window sized so that the page has PAGE_VIEWPORT inside it,
// whatever its tab strip and toolbar take.
async function sizeWindow(browser, page) {
  const cdp = await browser.newCDPSession(page);
  const {windowId} = await cdp.send('Browser.getWindowForTarget');
  for (let i = 0; i < 3; ++i) {
    const frame = await page.evaluate(() => ({
      width: window.outerWidth - window.innerWidth, height: window.outerHeight - window.innerHeight}));
    await cdp.send('Browser.setWindowBounds', {windowId, bounds: {left: 0, top: 0,
      width: PAGE_VIEWPORT.width + frame.width, height: PAGE_VIEWPORT.height + frame.height}});
    await page.waitForTimeout(300);
  }
  await cdp.detach();
}

async function measure() {
  const server = await serve(site);
  const profile = await freshProfile();
  let browserX = {why: 'asked for'};
  if (browserKind === 'window') {
    browserX = await startX();
    if (browserX.why) console.log(`the browser in a window: left out (${browserX.why}), headless`);
  }
  const windowed = !browserX.why;
  const browser = await openBrowser(profile, windowed ? {viewport: null} : {viewport: PAGE_VIEWPORT},
      windowed ? browserX.display : '');
  console.log(windowed ? 'the browser: a window on an X server of its own, its graphics its own ' +
      'choice' : 'the browser: headless, without a GPU (--disable-gpu)');
  try {
    const page = browser.pages()[0];
    if (windowed) {
      await page.goto(server.url + 'blank');
      await sizeWindow(browser, page);
    }
    const times = [];
    for (let i = 0; i < 5; ++i) {
      await page.goto(server.url);
      await page.waitForFunction(() => window.pcFirstPicture !== undefined, null, {timeout: 20000});
      times.push(await page.evaluate(() => window.pcFirstPicture));
    }
    times.sort((a, b) => a - b);
    console.log(`opening the page to the menu picture: median ${times[2].toFixed(0)} ms ` +
        `(of 5 loads, ${times[0].toFixed(0)} to ${times[4].toFixed(0)} ms)`);

    const desktop = await startDesktop();
    if (desktop.why) console.log(`the desktop game beside the page: left out (${desktop.why})`);
    const both = (key, ms) => Promise.all([tap(page, key, ms), desktop.hold && desktop.hold(key, ms)]);
    await browser.addInitScript(() => {
      globalThis.pcPacingLog = [];
    });
    await page.goto(server.url + '?run=vorblix');
    await page.waitForFunction(() => window.pcFirstPicture !== undefined);
    await page.waitForTimeout(500);
    await both('Space', 250);  // past the instructions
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
    // The processes: the browser's (its renderers among them), the
    // desktop game's and its X server's, each with its time so far.
    const shown = await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return `${Math.round(box.width)} x ${Math.round(box.height)}`;
    });
    console.log(`the picture shown ${shown} in the page` +
        (desktop.gamePid ? `, ${320 * WINDOW_SCALE} x ${240 * WINDOW_SCALE} in the window` : ''));
    const browserPids = (await descendants()).filter((p) => /chrom/.test(p.command) &&
        ![desktop.xPid, desktop.gamePid, browserX.pid].includes(p.pid));
    const renderers = browserPids.filter((p) => p.command.includes('--type=renderer'));
    const total = async (pids) => {
      let sum = 0;
      for (const pid of pids) sum += await cpuSeconds(pid);
      return sum;
    };
    const kind = (p) => (/--type=([\w-]+)/.exec(p.command) || [null, 'main'])[1];
    const kinds = [...new Set(browserPids.map(kind))].sort();
    const sample = async () => ({
      ...Object.fromEntries(await Promise.all(kinds.map(async (k) =>
          [k, await total(browserPids.filter((p) => kind(p) === k).map((p) => p.pid))]))),
      renderer: await total(renderers.map((p) => p.pid)),
      browser: await total(browserPids.map((p) => p.pid)),
      game: desktop.gamePid ? await cpuSeconds(desktop.gamePid) : 0,
      x: desktop.xPid ? await cpuSeconds(desktop.xPid) : 0,
      browserX: windowed ? await cpuSeconds(browserX.pid) : 0,
      wall: performance.now() / 1000,
    });
    const threadsOf = async () => Object.fromEntries(await Promise.all(
        browserPids.filter((p) => ['main', 'renderer', 'gpu-process'].includes(kind(p)))
            .map(async (p) => [p.pid, {kind: kind(p), threads: await threadSeconds(p.pid)}])));
    const threadsBefore = await threadsOf();
    const startedAt = await sample();
    const before = await metric();
    // Played: a block slid now and then, dropped, the next one falling.
    const end = Date.now() + seconds * 1000;
    let turn = 0;
    while (Date.now() < end) {
      await both(++turn % 2 ? 'ArrowLeft' : 'ArrowRight', 300);
      await page.waitForTimeout(700);
      if (turn % 3 === 0) await both('Space', 100);
    }
    const after = await metric();
    const endedAt = await sample();
    const threadsAfter = await threadsOf();
    if (desktop.stop) desktop.stop();
    const log = await page.evaluate(() => globalThis.pcPacingLog.slice());
    const wall = after.at - before.at;
    console.log(`processor while playing ${wall.toFixed(1)} s: ` +
        `${((100 * (after.task - before.task)) / wall).toFixed(1)} % of a core ` +
        `(script ${((100 * (after.script - before.script)) / wall).toFixed(1)} %)`);
    const span = endedAt.wall - startedAt.wall;
    const share = (key) => (100 * (endedAt[key] - startedAt[key])) / span;
    console.log(`side by side over ${span.toFixed(1)} s, % of a core: page renderer ` +
        `${share('renderer').toFixed(1)}, all browser processes ${share('browser').toFixed(1)} ` +
        `(${kinds.map((k) => `${k} ${share(k).toFixed(1)}`).join(', ')})` +
        (windowed ? `, with its X server ${(share('browser') + share('browserX')).toFixed(1)}` : ''));
    for (const [pid, {kind: k, threads}] of Object.entries(threadsAfter)) {
      const busy = Object.entries(threads).map(([name, t]) =>
        [name, (100 * (t - (threadsBefore[pid]?.threads[name] || 0))) / span]).filter(([, v]) => v >= 0.1)
          .sort((a, b) => b[1] - a[1]);
      if (busy.length) {
        console.log(`  ${k} ${pid} threads: ${busy.map(([n, v]) => `${n} ${v.toFixed(1)}`).join(', ')}`);
      }
    }
    if (desktop.gamePid) {
      const game = share('game');
      const withX = game + share('x');
      const browserWithX = share('browser') + share('browserX');
      console.log(`  desktop window ${game.toFixed(1)}, with its X server ${withX.toFixed(1)}; ` +
          `ratio renderer / window ${(share('renderer') / game).toFixed(1)}, ` +
          `browser${windowed ? ' and X' : ''} / window and X ${(browserWithX / withX).toFixed(1)}`);
    }
    const reference = await referenceCost(browser, page, windowed ? browserX : null);
    console.log(`  the browser's own part, a page changing a square of its canvas 70 times a ` +
        `second: ${reference.toFixed(1)} % of a core (all its processes${windowed ? ' and X' : ''})`);
    const periods = [];
    for (let i = 1; i < log.length; ++i) periods.push(log[i] - log[i - 1]);
    periods.sort((a, b) => a - b);
    console.log(`retrace period over ${periods.length} frames: median ` +
        `${percentile(periods, 50).toFixed(2)} ms, 99th percentile ` +
        `${percentile(periods, 99).toFixed(2)} ms (1/70 s is 14.29 ms)`);
  } finally {
    await browser.close();
    if (windowed) browserX.stop();
    server.close();
    await removeProfile(profile);
  }
}

await sizes();
await measure();
