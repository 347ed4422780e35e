#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the benchmarks need,
# when any is missing. As root (or with password-less sudo) it runs apt-get;
# otherwise it prints the one line to run and fails.
# Usage: tools/deps.sh [build|deb|web|windows|ci]   (deb adds what make deb
# needs; web is the web edition's compiler alone; windows what make windows
# needs: the cross compiler, Wine, the installer's maker, dpkg-source for
# the libraries' sources and GoogleTest's; ci adds deb, web, the X server,
# the picture tools, the package checkers, the browser and windows)
set -eu
want="cmake make g++ clang clang-format pkg-config python3 console-setup-linux libsdl2-dev libpng-dev libgtest-dev googletest libbenchmark-dev libgif-dev libstb-dev"
web="emscripten node-acorn"
windows="cmake make g++-mingw-w64-x86-64-posix wine wine64 nsis dpkg-dev googletest unzip"
# make deb: dpkg-shlibdeps and dpkg-buildflags, and file, with which CPack
# finds the programs among the packaged files.
if [ "${1:-build}" = deb ] || [ "${1:-build}" = ci ]; then
  want="$want dpkg-dev file"
fi
if [ "${1:-build}" = web ]; then
  want="$web"
fi
if [ "${1:-build}" = windows ]; then
  want="$windows"
fi
if [ "${1:-build}" = ci ]; then
  want="$want xvfb xdotool imagemagick giflib-tools x11-apps x11-utils tmux libclang-rt-14-dev desktop-file-utils faketime openbox"
  want="$want lintian appstream"
  want="$want feh"
  # tools/check_headers.py
  want="$want python3 universal-ctags"
  want="$want $web $windows chromium nodejs brotli"
  # The browser tests' driver comes from npm, which some Node.js packages
  # bring along and Debian ships on its own.
  command -v npm >/dev/null 2>&1 || want="$want npm"
fi
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo -n"
else
  echo "missing packages; run: sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi
echo "installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
