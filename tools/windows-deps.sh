#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the libraries the Windows edition links, once, for 64-bit Windows:
# zlib, libpng and SDL2, static (nothing to ship beside the programs), from
# Debian's own source packages, with the MinGW-w64 cross compiler.
#
# Debian has no Windows build of them, but it has their sources: they are
# fetched with `apt-get source` from the archive the machine's apt already
# uses, through a deb-src list and a lists folder of this script's own,
# given to that one call, so the system's apt setup is left as it was.
#
# Usage: tools/windows-deps.sh [DEPS]   (default build-win/deps)
# Leaves DEPS/prefix/{include,lib} (with lib/pkgconfig and lib/cmake) and a
# mark DEPS/prefix/.built-NAME for each library; a library with its mark is
# not built again, so a second run does nothing. GoogleTest, for the tests
# run under Wine, is built from the copy Debian's googletest package
# installs under /usr/src.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$here/build-win/deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
libraries="zlib libpng sdl2 gtest"
todo=""
for name in $libraries; do
  [ -f "$prefix/.built-$name" ] || todo="$todo $name"
done
[ -z "$todo" ] && exit 0
wanted() { case " $todo " in *" $1 "*) return 0 ;; esac; return 1; }

host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
for tool in $cc $cxx $host-ar $host-ranlib $host-windres cmake dpkg-source; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "windows-deps: $tool is missing (tools/deps.sh windows installs it)" >&2
    exit 1
  }
done
jobs=${JOBS:-8}
start=$(date +%s)

fetch_sources() {
  # The deb-src entries: every enabled Debian entry of the machine's apt, the
  # same archive and suites, for sources. Entries of other vendors are left
  # out (they seldom carry sources, and these libraries are Debian's).
  apt_dir=$deps/apt
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  : >"$apt_dir/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One stanza per blank-line-separated block; keep those on a Debian archive.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" \
      >>"$apt_dir/parts/debian.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' "$f" >>"$apt_dir/parts/debian.list"
  done
  grep -qs -e '^URIs:' -e '^deb-src' "$apt_dir"/parts/* || {
    echo "windows-deps: the machine's apt has no Debian archive to take sources from" >&2
    exit 1
  }
  apt_opts="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=$apt_dir/parts
    -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root"
  echo "windows-deps: fetching the sources of zlib, libpng1.6 and libsdl2"
  # shellcheck disable=SC2086 # the options are words on purpose
  apt-get $apt_opts -qq update
  src=$deps/src
  rm -rf "$src"
  mkdir -p "$src"
  # shellcheck disable=SC2086
  (cd "$src" && apt-get $apt_opts -qq source zlib libpng1.6 libsdl2 >/dev/null)
  }
srcdir() {
  d=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
  [ -n "$d" ] || { echo "windows-deps: no unpacked source for $1" >&2; exit 1; }
  echo "$d"
}
if wanted zlib || wanted libpng || wanted sdl2; then
  fetch_sources
fi
fetched=$(date +%s)
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
log=$deps/build.log
: >"$log"
step() {
  echo "windows-deps: $1"
  shift
  "$@" >>"$log" 2>&1 || { echo "windows-deps: failed; see $log" >&2; tail -n 20 "$log" >&2; exit 1; }
}

# zlib: its fifteen sources into one static library (Debian's source
# leaves out the upstream Windows makefiles, and a library this plain needs
# none).
build_zlib() {
  zlib=$(srcdir zlib)
  mkdir -p "$deps/build-zlib"
  for c in "$zlib"/*.c; do
    "$cc" -O2 -D_LARGEFILE64_SOURCE=1 -I"$zlib" -c "$c" -o "$deps/build-zlib/$(basename "$c" .c).o" || return 1
  done
  rm -f "$deps/build-zlib/libz.a"
  "$host-ar" rcs "$deps/build-zlib/libz.a" "$deps"/build-zlib/*.o || return 1
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
  cp "$deps/build-zlib/libz.a" "$prefix/lib/"
  zver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)".*/\1/p' "$zlib/zlib.h")
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: $zver
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
}

toolchain=$here/cmake/mingw-w64.cmake
cmake_build() {
  name=$1
  dir=$2
  shift 2
  step "configuring $name" cmake -S "$dir" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DMINGW_DEPS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@"
  step "building $name" cmake --build "$deps/build-$name" -j "$jobs"
  step "installing $name" cmake --install "$deps/build-$name"
}
# Each library in its turn, zlib before libpng, which links it; each marked
# as built only once installed, so that a run cut short builds it again.
for name in $libraries; do
  wanted "$name" || continue
  case $name in
    zlib) step "building zlib" build_zlib ;;
    libpng)
      cmake_build libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -DSKIP_INSTALL_PROGRAMS=ON \
        -DSKIP_INSTALL_EXECUTABLES=ON
      ;;
    sdl2)
      cmake_build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_TESTS=OFF
      ;;
    gtest)
      [ -f /usr/src/googletest/CMakeLists.txt ] || {
        echo "windows-deps: /usr/src/googletest is missing (Debian's googletest package)" >&2
        exit 1
      }
      cmake_build gtest /usr/src/googletest -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF
      ;;
  esac
  rm -rf "$deps/build-$name"
  : >"$prefix/.built-$name"
done
done_at=$(date +%s)
echo "windows-deps: built$todo in $((done_at - start)) s (fetching the sources $((fetched - start)) s), in $prefix"
