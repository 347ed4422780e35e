#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine in a prefix of the build's own, made on
# first use, quietly: the cross build's emulator (tests, the build's own
# tools), so that no run touches the user's ~/.wine and parallel tests do not
# race to make the prefix.
# Usage: tools/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# The exit code is the program's.
set -eu
[ $# -ge 2 ] || { echo "usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]" >&2; exit 2; }
# Wine takes only an absolute prefix.
case $1 in
  /*) WINEPREFIX=$1 ;;
  *) WINEPREFIX=$(pwd)/$1 ;;
esac
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No window for Wine's own dialogs (a crash, a missing Mono or Gecko).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # One maker; the others wait for it and find the prefix made (the inner
  # shell expands $WINEPREFIX from the environment).
  # shellcheck disable=SC2016
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1' || {
    echo "wine-run: could not make the Wine prefix $WINEPREFIX" >&2
    exit 1
  }
fi
exec wine "$@"
