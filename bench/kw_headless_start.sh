#!/bin/sh
# SPDX-License-Identifier: MIT
# The cost of a headless start: KW showing a 1 x 1 picture and ending at the
# Esc of a key script, against a C program that only opens and decodes the
# same GIF with giflib. The two take turns for RUNS rounds; bench_start_time
# prints each one's median from start to exit and KW's ratio.
# The figure to keep is that of the build `make run` makes (build/, its type
# left empty, which the project takes as RelWithDebInfo); the first line says
# which build was measured, and a warning where it is another kind.
# Usage: bench/kw_headless_start.sh [BUILD_DIR] [RUNS]   (default build, 201)
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-201}
for tool in "$build/kw" "$build/bench/bench_giflib_open" "$build/bench/bench_start_time"; do
  [ -x "$tool" ] || { echo "kw_headless_start: $tool is missing" >&2; exit 1; }
done
cached() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null
}
type=$(cached CMAKE_BUILD_TYPE)
sanitize=$(cached SANITIZE)
runtime=$(cached PC_STATIC_CXX_RUNTIME)
modules=$(cached PC_WINDOW_MODULE)
echo "build $build: ${type:-RelWithDebInfo (the default)}, sanitizers ${sanitize:-OFF}," \
  "private C++ runtime ${runtime:-OFF}, modules ${modules:-OFF}"
case "${type:-RelWithDebInfo}:$sanitize:$runtime:$modules" in
  RelWithDebInfo:OFF:ON:ON) ;;
  *) echo "kw_headless_start: warning: make run builds RelWithDebInfo without sanitizers," \
    "with the private C++ runtime and the modules; this build is another" >&2 ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
cd "$dir"
# GIF89a, a 1 x 1 screen with a two-colour table, one image whose codes are
# clear, 0, end (3 bits each: 44h 01h), the trailer.
printf 'GIF89a\001\000\001\000\200\000\000\000\000\000\377\377\377' > one.gif
printf '\054\000\000\000\000\001\000\001\000\000\002\002\104\001\000\073' >> one.gif
printf '@1 tap Esc\n' > esc.keys
# No program reads the settings of the user running the benchmark.
PCHOST_VIDEO=headless PCHOST_KEYS="$dir/esc.keys" XDG_CONFIG_HOME="$dir" \
  "$build/bench/bench_start_time" "$runs" "$build/kw" one.gif -- \
  "$build/bench/bench_giflib_open" one.gif
