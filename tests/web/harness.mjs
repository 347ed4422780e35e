// What every browser test needs: the site served on loopback, Debian's
// chromium started through playwright-core (no browser of its own), and the
// canvas read back as pixels.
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
};

// A static server for one folder on 127.0.0.1, a free port.
export async function serve(folder) {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {'content-type': TYPES[path.extname(file)] || 'application/octet-stream'});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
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
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
];

// A browser with a profile of its own in a fresh folder; the same folder
// again is the same browser opened again (its storage kept).
export async function openBrowser(profile) {
  const args = [...FLAGS];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    viewport: {width: 1280, height: 960},
    timezoneId: 'UTC',
  });
}

export async function freshProfile() {
  return mkdtemp(path.join(tmpdir(), 'vorblix-web-'));
}

export async function removeProfile(folder) {
  await rm(folder, {recursive: true, force: true});
}

// The canvas as {width, height, data: RGBA bytes}.
export async function canvasPixels(page) {
  const shot = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const image = context.getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let i = 0; i < image.data.length; i += 32768) {
      binary += String.fromCharCode.apply(null, image.data.subarray(i, i + 32768));
    }
    return {width: canvas.width, height: canvas.height, screen: canvas.dataset.screen, data: btoa(binary)};
  });
  return {...shot, data: Buffer.from(shot.data, 'base64')};
}
