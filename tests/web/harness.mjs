// SPDX-License-Identifier: MIT
// What every browser test needs: the site served on loopback, Debian's
// chromium started through playwright-core (no browser of its own), and the
// canvas read back as pixels.
import assert from 'node:assert/strict';
import {createServer} from 'node:http';
import {readFile, mkdtemp, rm} from 'node:fs/promises';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.gif': 'image/gif',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// A static server for one folder on 127.0.0.1, a free port; `beside` maps
// a few more names to their bytes (files a test serves beside the site).
// `how` plays other servers: {types: {'.wasm': '...'}} for their types,
// nosniff: true for X-Content-Type-Options, port: a port of its own (the
// same origin again after a close). The server's `requests` lists
// each request's path and status.
export async function serve(folder, beside = {}, how = {}) {
  const types = {...TYPES, ...(how.types || {})};
  const extra = how.nosniff ? {'x-content-type-options': 'nosniff'} : {};
  const requests = [];
  const server = createServer(async (request, response) => {
    response.on('finish', () => requests.push({path: request.url, status: response.statusCode}));
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (Object.hasOwn(beside, name.slice(1))) {
      response.writeHead(200, {'content-type': 'text/plain'}).end(beside[name.slice(1)]);
      return;
    }
    if (name === '/blank') {
      // A page of the site's origin that starts no program.
      response.writeHead(200, {'content-type': 'text/html'}).end('<!DOCTYPE html><title>blank</title>');
      return;
    }
    const file = path.join(folder, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'content-type': types[path.extname(file)] || 'application/octet-stream', ...extra});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(how.port || 0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => {
      server.closeAllConnections();
      server.close();
    },
  };
}

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  return '';
}

const FLAGS = [
  '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];
const HEADLESS_FLAGS = ['--headless', '--disable-gpu'];

// A browser with a profile of its own in a fresh folder; the same folder
// again is the same browser opened again (its storage kept).
// `device` sets playwright's emulation (a phone: viewport, hasTouch,
// isMobile) in the place of the desktop's window. With `display` (an X
// display) the browser opens a real window there, choosing its graphics
// as it does for a user, in the place of a headless one.
export async function openBrowser(profile, device = {}, display = '') {
  const args = display ? [...FLAGS] : [...HEADLESS_FLAGS, ...FLAGS];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: !display,
    args,
    viewport: {width: 1280, height: 960},
    timezoneId: 'UTC',
    ...(display ? {env: {...process.env, DISPLAY: display}} : {}),
    ...device,
  });
}

export async function freshProfile() {
  return mkdtemp(path.join(tmpdir(), 'vorblix-web-'));
}

// Removes a profile or any other folder a test made.
export async function removeProfile(folder) {
  await rm(folder, {recursive: true, force: true});
}

// The site served (with the files `beside` it, see serve) and a browser on
// a fresh profile, both closed (and the profile removed) when the test t ends.
export async function openSite(t, beside = {}, how = {}, device = {}) {
  const site = await serve(how.folder || SITE, beside, how);
  const profile = await freshProfile();
  const browser = await openBrowser(profile, device);
  t.after(async () => {
    await browser.close();
    site.close();
    await removeProfile(profile);
  });
  return {site, browser};
}

// What the page says in the console as errors (console.error, uncaught
// exceptions), collected from now on.
export function consoleErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(`uncaught: ${error.message}`));
  return errors;
}

// A finger on the element `selector` for `ms` (the touch events a phone
// sends, so the page's pointer events are a touch's).
export async function touch(page, selector, ms = 120) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`nothing to touch at ${selector}`);
  const point = {x: box.x + box.width / 2, y: box.y + box.height / 2};
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

// The touch key that sends the KeyboardEvent code `code`.
export function touchKey(code) {
  return `.pad .key[data-code="${code}"]`;
}

// A phone held upright (390 x 844) or on its side, for openBrowser.
export function phone(landscape = false) {
  const [width, height] = landscape ? [844, 390] : [390, 844];
  return {viewport: {width, height}, screen: {width, height}, hasTouch: true, isMobile: true,
    deviceScaleFactor: 2};
}

// The canvas as {width, height, data: RGBA bytes}.
export async function canvasPixels(page) {
  const shot = await page.evaluate(() => {
    const element = document.getElementById('screen');
    const canvas = window.pcScreen || element;  // the OffscreenCanvas the page draws on
    const context = canvas.getContext('2d');
    const image = context.getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let i = 0; i < image.data.length; i += 32768) {
      binary += String.fromCharCode.apply(null, image.data.subarray(i, i + 32768));
    }
    return {width: canvas.width, height: canvas.height, screen: element.dataset.screen, data: btoa(binary)};
  });
  return {...shot, data: Buffer.from(shot.data, 'base64')};
}

// An 8-bit indexed PNG (the headless snapshots) as {width, height, indices,
// palette: [r, g, b] * 256}.
export async function readIndexedPng(file) {
  const {inflateSync} = await import('node:zlib');
  const bytes = await readFile(file);
  let at = 8;
  let width = 0, height = 0;
  let palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error(`${file}: not 8-bit indexed`);
    } else if (type === 'PLTE') {
      palette = Buffer.alloc(768);
      body.copy(palette);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const indices = Buffer.alloc(width * height);
  let previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = Buffer.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? row[x - 1] : 0;
      const up = previous[x];
      const corner = x > 0 ? previous[x - 1] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[x] = (row[x] + add) & 255;
    }
    row.copy(indices, y * width);
    previous = row;
  }
  return {width, height, indices, palette};
}

export function snapRgb(snap, x, y) {
  const i = snap.indices[y * snap.width + x] * 3;
  return [snap.palette[i], snap.palette[i + 1], snap.palette[i + 2]];
}

export function canvasRgb(shot, x, y) {
  const i = (y * shot.width + x) * 4;
  return [shot.data[i], shot.data[i + 1], shot.data[i + 2]];
}

// How the canvas differs from a snapshot in the areas ({x0, y0, x1, y1},
// inclusive): pixels whose index `exact` names must have the same colour,
// the others only the same darkness (black or not), as the clock-seeded
// colours may differ.
export function compareWithSnap(shot, snap, areas, exact) {
  const result = {exactChecked: 0, exactWrong: 0, maskChecked: 0, maskWrong: 0, first: ''};
  if (shot.width !== snap.width || shot.height !== snap.height) {
    result.first = `size ${shot.width} x ${shot.height}, not ${snap.width} x ${snap.height}`;
    result.exactWrong = 1;
    return result;
  }
  for (const area of areas) {
    for (let y = area.y0; y <= area.y1; ++y) {
      for (let x = area.x0; x <= area.x1; ++x) {
        const want = snapRgb(snap, x, y);
        const got = canvasRgb(shot, x, y);
        let wrong;
        if (exact(snap.indices[y * snap.width + x])) {
          ++result.exactChecked;
          wrong = want[0] !== got[0] || want[1] !== got[1] || want[2] !== got[2];
          if (wrong) ++result.exactWrong;
        } else {
          ++result.maskChecked;
          const black = (c) => c[0] + c[1] + c[2] === 0;
          wrong = black(want) !== black(got);
          if (wrong) ++result.maskWrong;
        }
        if (wrong && !result.first) result.first = `(${x}, ${y}): ${got} for ${want}`;
      }
    }
  }
  return result;
}

// Polls `ready` (a function, may be async) until it holds or `ms` passed:
// the one wait of the browser tests, for a thing itself rather than for a
// time. False when the time passed.
export async function waitUntil(ready, ms = 20000, pollMs = 50) {
  const end = Date.now() + ms;
  for (;;) {
    if (await ready()) return true;
    if (Date.now() > end) return false;
    await new Promise((resolve) => setTimeout(resolve, pollMs));
  }
}

// Polls the canvas until `test` holds for it or `ms` passed; the last shot.
export async function canvasUntil(page, test, ms = 20000) {
  let shot;
  const seen = await waitUntil(async () => test(shot = await canvasPixels(page)), ms);
  return {seen, shot};
}

// canvasUntil that fails, naming `what`, when the canvas never shows it.
export async function awaitCanvas(page, test, what, ms = 20000) {
  const {seen, shot} = await canvasUntil(page, test, ms);
  assert.ok(seen, `${what} did not come within ${ms} ms`);
  return shot;
}

// The lit pixels of the canvas in x0..x1, y0..y1.
function litIn(shot, x0, y0, x1, y1) {
  let lit = 0;
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) {
      const i = (y * shot.width + x) * 4;
      lit += shot.data[i] + shot.data[i + 1] + shot.data[i + 2] > 0 ? 1 : 0;
    }
  }
  return lit;
}

// The game's screens as the canvas shows them. The well's right wall
// (x 146) stands while a game is on; the instructions are drawn whole,
// their last lines ("Press any key to start...") just before their key
// wait; the table and the name entry cover the wall.
function wallStands(shot) {
  return shot.width === 320 && litIn(shot, 146, 40, 146, 160) > 80;
}
export function instructionsUp(shot) {
  // Nine lines of text in rows 32 to 130, where a block in play lights 14.
  let rows = 0;
  for (let y = 30; y <= 130; ++y) rows += litIn(shot, 25, y, 141, y) > 0 ? 1 : 0;
  return wallStands(shot) && rows > 45 && litIn(shot, 25, 154, 141, 172) > 200;
}
export function wellGone(shot) {
  return shot.width === 320 && litIn(shot, 146, 40, 146, 160) < 40;
}

// Waits for a picture that stands still (two shots in a row the same): a
// program drawn and waiting for its key.
export async function canvasSteady(page, what, ms = 20000) {
  let last = null;
  const still = await waitUntil(async () => {
    const shot = await canvasPixels(page);
    const same = last !== null && shot.screen === 'picture' && last.width === shot.width &&
        last.height === shot.height && last.data.equals(shot.data);
    last = shot;
    return same;
  }, ms, 100);
  assert.ok(still, `${what}, standing still, did not come within ${ms} ms`);
}

// The time of day the page sees, frozen (its timers and the PC's clock run
// on) until thawTimeOfDay: the deal of a game follows from the time its
// seed is taken, as from PCHOST_CLOCK headless. Thawed once the seed is
// taken, as the file system's changes are told by their times.
export async function freezeTimeOfDay(context, isoTime) {
  await context.addInitScript((fixed) => {
    const RealDate = Date;
    const frozen = RealDate.parse(fixed);
    let thawed = false;
    class FrozenDate extends RealDate {
      constructor(...args) {
        if (args.length === 0) super(thawed ? RealDate.now() : frozen);
        else super(...args);
      }
      static now() {
        return thawed ? RealDate.now() : frozen;
      }
    }
    globalThis.Date = FrozenDate;
    globalThis.pcThawTimeOfDay = () => {
      thawed = true;
    };
  }, isoTime);
}

export async function thawTimeOfDay(page) {
  await page.evaluate(() => globalThis.pcThawTimeOfDay());
}

// The programs of the desktop build, for the reference runs.
export const NATIVE = process.env.VORBLIX_NATIVE_BUILD || path.resolve('build');
export const SITE = process.env.VORBLIX_WEB_SITE || path.resolve('build-web/site');

// A folder with a copy of the desktop game as VORBLIX.EXE and `table` as
// its VORBLIX.HIS; runs it headless with `script` and returns the folder.
export async function headlessGame(table, runs) {
  const {mkdtemp: makeTemp, writeFile, copyFile, chmod} = await import('node:fs/promises');
  const {spawnSync} = await import('node:child_process');
  const dir = await makeTemp(path.join(tmpdir(), 'vorblix-headless-'));
  await copyFile(path.join(NATIVE, 'vorblix'), path.join(dir, 'VORBLIX.EXE'));
  await chmod(path.join(dir, 'VORBLIX.EXE'), 0o755);
  await writeFile(path.join(dir, 'VORBLIX.HIS'), table);
  for (const [index, run] of runs.entries()) {
    await writeFile(path.join(dir, `play${index}.keys`), run.script);
    const done = spawnSync(path.join(dir, 'VORBLIX.EXE'), [], {
      cwd: dir,
      env: {
        ...process.env,
        PCHOST_VIDEO: 'headless',
        PCHOST_KEYS: path.join(dir, `play${index}.keys`),
        PCHOST_SNAPSHOT: path.join(dir, `run${index}-`),
        PCHOST_CLOCK: run.clock,
        ...run.env,
      },
    });
    if (done.status !== 0) throw new Error(`headless run ${index}: ${done.status} ${done.stderr}`);
  }
  return dir;
}

// Twelve entries of nonsense names and -1 points: the 0 points of a game
// ended at once then ask for a name.
export function tableOfMinusOnes() {
  const file = [];
  for (let i = 0; i < 12; ++i) {
    for (let p = 0; p < 81; ++p) file.push((i * 131 + p * 7 + 3) & 0xff);
    file.push(0xff, 0xff, 0xff, 0xff);
  }
  return Buffer.from(file);
}

// Puts a file into the browser's storage of the programs' folder, as the
// web build's file system keeps it (one database per kept folder, one
// record per file), before any program ran: a table for the game to find.
export async function storeFile(page, url, folder, name, bytes) {
  await page.goto(url + 'blank');
  await page.evaluate(
      ({folder, name, bytes}) => new Promise((resolve, reject) => {
        const open = indexedDB.open(folder, 21);
        open.onupgradeneeded = () => {
          const store = open.result.createObjectStore('FILE_DATA');
          store.createIndex('timestamp', 'timestamp', {unique: false});
        };
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const transaction = open.result.transaction(['FILE_DATA'], 'readwrite');
          transaction.objectStore('FILE_DATA').put(
              {timestamp: new Date(), mode: 0o100666, contents: new Uint8Array(bytes)},
              folder + '/' + name);
          transaction.oncomplete = () => {
            open.result.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
      {folder, name, bytes: [...bytes]});
}

// A file of the programs' folder as the browser's storage keeps it (see
// storeFile), read on a page of the site's origin: its bytes, or null.
export async function storedFile(page, folder, name) {
  const bytes = await page.evaluate(
      ({folder, name}) => new Promise((resolve, reject) => {
        const open = indexedDB.open(folder);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const database = open.result;
          if (!database.objectStoreNames.contains('FILE_DATA')) {
            database.close();
            resolve(null);
            return;
          }
          const get = database.transaction(['FILE_DATA']).objectStore('FILE_DATA')
              .get(folder + '/' + name);
          get.onsuccess = () => {
            database.close();
            resolve(get.result ? [...get.result.contents] : null);
          };
          get.onerror = () => reject(get.error);
        };
      }),
      {folder, name});
  return bytes && Buffer.from(bytes);
}

// KW's configured copy `program` of the desktop build, headless in the
// build folder (where the menu pictures are), with `script`; the folder
// holding its snapshots.
export async function headlessKw(program, args, script) {
  const {mkdtemp: makeTemp, writeFile} = await import('node:fs/promises');
  const {spawnSync} = await import('node:child_process');
  const dir = await makeTemp(path.join(tmpdir(), 'kw-headless-'));
  await writeFile(path.join(dir, 'play.keys'), script);
  const done = spawnSync(path.join(NATIVE, program), args, {
    cwd: NATIVE,
    env: {
      ...process.env,
      PCHOST_VIDEO: 'headless',
      PCHOST_KEYS: path.join(dir, 'play.keys'),
      PCHOST_SNAPSHOT: path.join(dir, 'snap-'),
    },
  });
  return {dir, code: done.status};
}

// Waits until the page has run `count` programs; their runs.
export async function runsDone(page, count, ms = 20000) {
  await page.waitForFunction((n) => window.pcRuns.length >= n, count, {timeout: ms});
  return page.evaluate(() => window.pcRuns);
}

// A key pressed and held `ms` milliseconds, as a player holds it: a
// deliberate hold (the programs read held keys a frame at a time, and the
// keyboard repeats after half a second).
export async function tap(page, key, ms = 250) {
  await page.keyboard.down(key);
  await page.waitForTimeout(ms);
  await page.keyboard.up(key);
}

// A game started from the menu: past the instructions, then Esc ends the
// game (0 points enter no table of "Empty" entries) and Esc on the table
// ends the program.
export async function endGameAtOnce(page) {
  await awaitCanvas(page, instructionsUp, 'the instructions');
  await tap(page, 'Space');
  await awaitCanvas(page, (s) => !instructionsUp(s) && wallStands(s), 'the game after the instructions');
  await tap(page, 'Escape');
  await awaitCanvas(page, wellGone, 'the table after Esc');
  await tap(page, 'Escape');
}

// The top row of what stands in the pixel column x of the well (-1: none).
export function topLit(shot, x) {
  for (let y = 0; y < 182; ++y) {
    const i = (y * shot.width + x) * 4;
    if (shot.data[i] + shot.data[i + 1] + shot.data[i + 2] > 0) return y;
  }
  return -1;
}
