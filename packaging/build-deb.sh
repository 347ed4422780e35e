#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package in a build folder of its own: the programs
# configured for /usr with the games layout (programs in games/, the menu's
# data in share/games/), without tests or benchmarks, then packed by CPack.
# Prints the package's path last; the screenshot for the metainfo's address
# is left in FOLDER/screenshots/.
# Usage: packaging/build-deb.sh FOLDER [JOBS]
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: packaging/build-deb.sh FOLDER [JOBS]" >&2
  exit 2
fi
# CPack finds the programs' libraries with dpkg-shlibdeps, and the programs
# among the files with file.
for tool in dpkg-buildflags:dpkg-dev dpkg-shlibdeps:dpkg-dev file:file; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "build-deb: ${tool%%:*} is missing (Debian package ${tool#*:})" >&2
    exit 1
  fi
done
source=$(cd "$(dirname "$0")/.." && pwd)
folder=$1
jobs=${2:-$(nproc)}
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations bound at start), as packages built by Debian's tools get them.
flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}
cmake -S "$source" -B "$folder" -DDEBIAN_PACKAGE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
  -DBUILD_TESTING=OFF -DBENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$folder" -j "$jobs"
# The package is remade from scratch: no file of an earlier one stays in it.
rm -rf "$folder/_CPack_Packages" "$folder"/vorblix_*.deb
(cd "$folder" && cpack -G DEB >/dev/null)
set -- "$folder"/vorblix_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "build-deb: CPack made no single vorblix_*.deb in $folder" >&2
  exit 1
fi
echo "$1"
