#!/bin/sh
# SPDX-License-Identifier: MIT
# Memory of the headless key script: KW's kw6 (which ignores every key but
# Esc) shows a picture and takes every event of a script of the largest size
# until the script runs out; prints, for each kind of script, its size, the
# run's peak memory, that peak less the peak of a run without a script, and
# that difference as a multiple of the script's size.
# Usage: bench/pc_key_script_memory.sh [BUILD_DIR]   (default build)
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || { echo "pc_key_script_memory: $tool is missing" >&2; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
cp "$here/tests/e2e/fixtures/kw_small.gif" "$dir/pic.gif"

# Each file just under 16 MiB: lines of the longest `type` text one after
# the other, the same all at tick 0 (every line under way at once), and the
# shortest lines, all at tick 0.
python3 - "$dir" <<'EOF'
import sys
limit = 16 << 20
text = ("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 " * 70)[:4088]
kinds = {
    "type-in-turn": "+4089 type " + text[:4085] + "\n",
    "type-at-once": "@0 type " + text + "\n",
    "tap-at-once": "@0 tap A\n",
    "tap-in-turn": "+1 tap A\n",
}
for name, line in kinds.items():
    with open(f"{sys.argv[1]}/{name}.keys", "w") as f:
        f.write(line * (limit // len(line)))
EOF

# peak KEYS: the peak resident memory in KiB of kw6 taking KEYS.
peak() {
  (cd "$dir" && PCHOST_VIDEO=headless PCHOST_KEYS="$1" /usr/bin/time -f '%M' -o "$dir/peak" \
    "$build/kw6" pic >/dev/null 2>&1 </dev/null) || true
  tail -n 1 "$dir/peak"
}
base=$(peak "")
printf '%-14s %12s %12s %12s %9s\n' script bytes "peak KiB" "over KiB" "x size"
printf '%-14s %12s %12s %12s %9s\n' none 0 "$base" 0 -
for name in type-in-turn type-at-once tap-at-once tap-in-turn; do
  file="$dir/$name.keys"
  bytes=$(wc -c <"$file")
  kib=$(peak "$file")
  awk -v n="$name" -v b="$bytes" -v k="$kib" -v base="$base" \
    'BEGIN { printf "%-14s %12d %12d %12d %9.2f\n", n, b, k, k - base, (k - base) * 1024 / b }'
done
