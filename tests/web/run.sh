#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one browser test file with node's test runner, or says why it cannot
# run here and exits 77, which CTest counts as skipped: the tests need
# node, Debian's chromium, playwright-core (npm ci in this folder), the web
# site (make web, with Debian's emscripten) and the desktop build.
set -u
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $1"
  exit 77
}
command -v node >/dev/null 2>&1 || skip "node is not installed (Debian package nodejs)"
command -v chromium >/dev/null 2>&1 || skip "chromium is not installed (Debian package chromium)"
[ -d "$here/node_modules/playwright-core" ] ||
  skip "playwright-core is not installed (npm ci --prefix tests/web)"
[ -f "${VORBLIX_WEB_SITE:-}/index.html" ] ||
  skip "no web site at ${VORBLIX_WEB_SITE:-?} (make web; it needs Debian's emscripten)"
[ -x "${VORBLIX_NATIVE_BUILD:-}/vorblix" ] || skip "no desktop build at ${VORBLIX_NATIVE_BUILD:-?}"
exec node --test "$1"
