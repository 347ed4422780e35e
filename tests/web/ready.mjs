// Whether the browser tests can run here: Debian's chromium, the site built
// with Emscripten (make web) and the desktop build for the reference runs.
// Where one is missing the test is skipped, saying which.
import {existsSync} from 'node:fs';
import path from 'node:path';
import {NATIVE, SITE, chromiumPath} from './harness.mjs';

export function missing() {
  if (!chromiumPath()) return 'chromium is not installed (Debian package chromium)';
  if (!existsSync(path.join(SITE, 'index.html'))) {
    return `no web site at ${SITE} (make web; needs Debian's emscripten)`;
  }
  if (!existsSync(path.join(NATIVE, 'vorblix'))) return `no desktop build at ${NATIVE}`;
  return '';
}

export function skipUnlessReady(t) {
  const why = missing();
  if (why) t.skip(why);
  return why !== '';
}
