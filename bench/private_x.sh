# SPDX-License-Identifier: MIT
# Sourced by the benchmarks that need an X server of their own:
# start_private_x DIR [XVFB_ARGS...] starts Xvfb with a 1280 x 1024 screen on
# a free display, exports DISPLAY and leaves the server's pid in $xvfb (the
# caller's clean-up ends it); it fails with a message where Xvfb does not start.
start_private_x() {
  start_private_x_dir=$1
  shift
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 "$@" \
    3>"$start_private_x_dir/xdisplay" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$start_private_x_dir/xdisplay" ] && break; sleep 0.1; done
  [ -s "$start_private_x_dir/xdisplay" ] || { echo "$0: Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(head -n 1 "$start_private_x_dir/xdisplay")"
  export DISPLAY
}
