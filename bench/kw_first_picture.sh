#!/bin/sh
# SPDX-License-Identifier: MIT
# Time from start to KW's first whole picture on a private X server, beside
# two other viewers showing the same 1024 x 768 GIF: feh full screen and
# ImageMagick's display. Every program is timed the same way, from outside
# (bench_first_picture reads columns of the screen back until the marker band
# in the picture's last rows is there), the programs take turns, and each
# gets the median of RUNS runs; the last line gives KW's median over feh's,
# the figure to keep at 1 or below.
# Usage: bench/kw_first_picture.sh [BUILD_DIR] [RUNS] [OTHER_KW...]
#   (default build, 11). Each OTHER_KW (another build's kw, e.g. the one
#   before a change) takes its turn too, under its own path.
#   BENCH_WM=openbox runs them all under that window manager.
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-11}
[ $# -gt 2 ] && shift 2 || set --
probe="$build/bench/bench_first_picture"
for tool in Xvfb convert feh display "$probe" "$build/kw" ${BENCH_WM:-}; do
  command -v "$tool" >/dev/null 2>&1 || { echo "kw_first_picture: $tool is missing" >&2; exit 1; }
done
dir=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/private_x.sh"
start_private_x "$dir" -br || exit 1  # a black root: no marker before the start
if [ -n "${BENCH_WM:-}" ]; then
  "$BENCH_WM" >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi

# A picture with the detail of a photograph (so that decoding costs what it
# does for a real menu) and, across its last 64 rows only, a band of a colour
# it has nowhere else, exact in KW's 6-bit palette too (0, 255 and 130 are).
marker=00FF82
cd "$dir"
convert -seed 7 -size 1024x768 plasma:fractal -colors 240 -fill "#$marker" \
  -draw 'rectangle 0,704 1023,767' pic.gif
# The band is 64 rows high at 1:1 and 80 when KW scales it up.
least=56

# One run: the seconds to the picture, or "-" when it never came whole. No
# program reads the settings of the user running the benchmark.
measure() {
  PCHOST_VIDEO=window PCHOST_FULLSCREEN=1 XDG_CONFIG_HOME="$dir" SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 \
    "$probe" "$marker" "$least" 10 "$@" 2>>"$dir/errors" || echo -
  sleep 0.3  # the window gone before the next one starts
}

names="kw feh display"
i=0
for other in "$@"; do
  i=$((i + 1))
  names="$names other$i"
done
for run in $(seq "$runs"); do
  measure "$build/kw" pic.gif >>"$dir/kw"
  measure feh --fullscreen pic.gif >>"$dir/feh"
  measure display -geometry +0+0 pic.gif >>"$dir/display"
  i=0
  for other in "$@"; do
    i=$((i + 1))
    measure "$other" pic.gif >>"$dir/other$i"
  done
done

echo "first whole picture of a 1024 x 768 GIF on a 1280 x 1024 Xvfb${BENCH_WM:+ under $BENCH_WM}," \
  "median of $runs runs, programs alternating (seconds):"
i=0
for name in $names; do
  label=$name
  case $name in
    kw) label="kw ($build/kw)" ;;
    feh) label="feh --fullscreen" ;;
    display) label="display (ImageMagick)" ;;
    other*)
      i=$((i + 1))
      label=$(eval "echo \${$i}")
      ;;
  esac
  # A run without a whole picture counts as the slowest.
  sed 's/^-$/999/' "$dir/$name" | sort -n | awk -v label="$label" -v out="$dir/$name.median" '
    { v[NR] = $1; all = all " " ($1 >= 999 ? "-" : $1) }
    END {
      m = v[int((NR + 1) / 2)]
      printf "  %-44s median %s   runs:%s\n", label, (m >= 999 ? "never" : m), all
      print m > out
    }'
done
for name in $names; do
  [ "$name" = feh ] && continue
  awk -v name="$name" 'NR == FNR { feh = $1; next }
    { printf "%s / feh: %s\n", name, ($1 >= 999 || feh >= 999) ? "-" : sprintf("%.2f", $1 / feh) }' \
    "$dir/feh.median" "$dir/$name.median"
done
if [ -s "$dir/errors" ]; then
  echo "messages:"
  sort "$dir/errors" | uniq -c | sed 's/^/  /'
fi
