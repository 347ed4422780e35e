#!/bin/sh
# SPDX-License-Identifier: MIT
# Frame pacing of the window backend: VORBLIX played on a private X server
# (keys held through xdotool) with PCHOST_PACING_LOG on; prints the retrace
# period's median and 99th percentile against 1/70 s, the processor time of
# the play, and the game's peak memory.
# Usage: bench/pc_pacing.sh [BUILD_DIR] [SECONDS]   (default build, 10)
# PACING_SCALE sets the window's scale (default 2, 640 x 480).
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
for tool in Xvfb xdotool pgrep /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || { echo "pc_pacing: $tool is missing" >&2; exit 1; }
done
dir=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

. "$(dirname "$0")/private_x.sh"
start_private_x "$dir" || exit 1

cp "$build/vorblix" "$dir/VORBLIX.EXE"
cd "$dir"
PCHOST_VIDEO=window PCHOST_FULLSCREEN=0 PCHOST_SCALE=${PACING_SCALE:-2} SDL_AUDIODRIVER=dummy \
  PCHOST_PACING_LOG="$dir/pacing.log" ASAN_OPTIONS=detect_leaks=0 \
  /usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" ./VORBLIX.EXE >/dev/null 2>&1 &
game=$!
xdotool search --sync --onlyvisible --name '^VORBLIX$' >/dev/null
sleep 1  # SDL may replace its first window
window=$(xdotool search --onlyvisible --name '^VORBLIX$' | head -n 1)
pid=$(pgrep -P "$game" -x VORBLIX.EXE)
hold() { xdotool windowfocus --sync "$window" keydown "$1" sleep "$2" keyup "$1"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

hold space 0.1
start_ticks=$(ticks)
start=$(date +%s.%N)
half=$(awk -v s="$seconds" 'BEGIN { print s / 2 }')
hold Right "$half"
hold Left "$half"
end_ticks=$(ticks)
end=$(date +%s.%N)
rss_play=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
for _ in 1 2 3 4 5 6; do
  kill -0 "$pid" 2>/dev/null || break
  hold Escape 0.1 || true
  sleep 0.4
done
wait "$game" || true
game=""

hz=$(getconf CLK_TCK)
# The play: the retraces after the longest gap (the instructions' key wait)
# over the measured seconds.
awk -v secs="$seconds" -v play_ticks="$((end_ticks - start_ticks))" -v hz="$hz" \
    -v wall_start="$start" -v wall_end="$end" -v rss="$rss_play" '
  { t[NR] = $1 }
  END {
    gap = 0; from = 2
    for (i = 2; i <= NR; i++) if (t[i] - t[i-1] > gap) { gap = t[i] - t[i-1]; from = i }
    n = 0
    for (i = from + 1; i <= NR && t[i] - t[from] <= secs * 1e9; i++) d[++n] = (t[i] - t[i-1]) / 1e6
    if (n < 2) { print "pc_pacing: too few retraces logged" > "/dev/stderr"; exit 1 }
    for (i = 2; i <= n; i++) { v = d[i]; j = i - 1; while (j > 0 && d[j] > v) { d[j+1] = d[j]; j-- } d[j+1] = v }
    late = 0; for (i = 1; i <= n; i++) if (d[i] > 1000 / 70 * 1.5) late++
    wall = wall_end - wall_start
    printf "retraces measured: %d over %.1f s of play\n", n, wall
    printf "period: median %.3f ms, 99th percentile %.3f ms, min %.3f, max %.3f (1/70 s = 14.286 ms)\n",
      d[int((n + 1) / 2)], d[int(n * 0.99 + 0.5)], d[1], d[n]
    printf "frames later than 1.5 periods: %d\n", late
    printf "processor time while playing: %.2f s of %.2f s (%.1f %% of one core)\n",
      play_ticks / hz, wall, 100 * play_ticks / hz / wall
    printf "peak memory while playing (VmHWM): %d KiB\n", rss
  }' "$dir/pacing.log"
read -r elapsed user system maxrss < "$dir/time.txt"
echo "whole run: $elapsed s, user $user s, system $system s, max RSS $maxrss KiB"
