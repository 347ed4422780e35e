#!/bin/sh
# SPDX-License-Identifier: MIT
# The picture menu. Shows menu.gif with kw3 (keys 1 to 3 and Esc) and starts
# what the key chose, until Esc: 1 VORBLIX, 2 the last game played from the
# menu, replayed, 3 KW's keyboard test. The keyboard test reads its keys
# from the terminal, or from its window when standard output is no terminal
# (a desktop launcher), so only where output goes to a terminal but input
# does not is the menu games.gif with kw8, entries 1 and 2 alone. After a
# game the menu comes back. The game opens in the menu's display mode (see
# play).
# Usage: sh menu/menu.sh FOLDER
#          the folder holding kw3, kw6, kw8, vorblix and the menu pictures (a build
#          folder); everything runs there
#        sh menu/menu.sh PROGRAMS PICTURES
#          the programs in PROGRAMS and the pictures in PICTURES (an
#          installation, see vorblix-menu); KW runs in PICTURES, the game in
#          the current folder
# In a window, every game the menu starts is recorded (PCHOST_RECORD) into
# $XDG_DATA_HOME/vorblix/recordings/ (~/.local/share/vorblix/recordings/),
# with a copy of the score table it started from; the last five are kept.
set -u

if [ $# -ge 2 ]; then
  bin=$(cd "$1" 2>/dev/null && pwd) || { echo "menu: $1: no such folder" >&2; exit 1; }
  pictures=$(cd "$2" 2>/dev/null && pwd) || { echo "menu: $2: no such folder" >&2; exit 1; }
  hint="install again"
else
  dir=${1:-build}
  cd "$dir" 2>/dev/null || { echo "menu: $dir: no such folder" >&2; exit 1; }
  bin=.
  pictures=.
  hint="build first (make build)"
fi
for file in "$bin/kw3" "$bin/kw6" "$bin/kw8" "$bin/vorblix" \
  "$pictures/menu.gif" "$pictures/games.gif" "$pictures/back.gif" "$pictures/nogame.gif"; do
  if [ ! -e "$file" ]; then
    [ "$bin" = . ] && file="$dir/${file#./}"
    echo "menu: $file is missing; $hint" >&2
    exit 1
  fi
done

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Runs one KW copy and leaves its exit code in $code. KW's exit code 1 is also
# every error; an error always writes a message, a key never does, so the
# output tells the two apart ($failed). KW opens its picture relative to the
# folder it runs in, so it runs in the pictures' folder.
show() {
  { (cd "$pictures" && exec "$@"); echo $? >"$work/code"; } | tee "$work/out"
  code=$(cat "$work/code")
  failed=0
  if [ "$code" = 1 ] && [ -s "$work/out" ]; then failed=1; fi
}

# Runs the game as the menu was shown, so that the picture does not jump from
# full screen to a window between the two: KW's own default is full screen,
# the game's a window. A choice that holds for the game (PCHOST_FULLSCREEN,
# or the line that Alt+Enter leaves in the settings file before any section
# or under [VORBLIX]) stays the player's; otherwise the game gets KW's: a
# line under [KW], or full screen.
play() {
  program=$1
  shift
  case ${XDG_CONFIG_HOME:-} in
    /*) settings=$XDG_CONFIG_HOME/vorblix/pchost.conf ;;
    *) settings=${HOME:-}/.config/vorblix/pchost.conf ;;  # unset, empty or relative
  esac
  if [ -n "${PCHOST_FULLSCREEN+set}" ]; then
    "$program" "$@"
    return
  fi
  shown=1
  if [ -f "$settings" ]; then
    # The settings file's sections are matched without regard to case, with
    # blanks allowed inside the brackets; of two lines the last counts. A
    # file that cannot be read is the game's to refuse.
    shown=$(awk '
      { line = $0; gsub(/^[[:space:]]+|[[:space:]]+$/, "", line) }
      line ~ /^\[.*\]$/ {
        section = toupper(substr(line, 2, length(line) - 2))
        gsub(/^[[:space:]]+|[[:space:]]+$/, "", section)
        next
      }
      line ~ /^PCHOST_FULLSCREEN[[:space:]]*=/ {
        value = line; sub(/^[^=]*=[[:space:]]*/, "", value)
        if (section == "" || section == "VORBLIX") own = 1
        else if (section == "KW") kw = value
      }
      END { print own ? "own" : (kw != "" ? kw : 1) }' "$settings" 2>/dev/null) || shown=1
  fi
  if [ "$shown" = own ]; then
    "$program" "$@"
  else
    PCHOST_FULLSCREEN=$shown "$program" "$@"
  fi
}

# The recordings: only a window records and plays (PCHOST_RECORD and
# PCHOST_PLAY), and a recording or replay the user asked for stays the
# user's. The folder is the player's alone, as the game's data folder.
case ${XDG_DATA_HOME:-} in
  /*) recordings=$XDG_DATA_HOME/vorblix/recordings ;;
  *)
    case ${HOME:-} in
      /*) recordings=$HOME/.local/share/vorblix/recordings ;;
      *) recordings= ;;
    esac
    ;;
esac
record=0
if [ "${PCHOST_VIDEO:-window}" = window ] && [ -z "${PCHOST_RECORD+set}${PCHOST_PLAY+set}" ] &&
  [ -n "$recordings" ]; then
  record=1
fi
keep=5

# The newest recording's file name in $recordings, or "".
last_recording() {
  [ -n "$recordings" ] && [ -d "$recordings" ] || return 0
  ls -t "$recordings" 2>/dev/null | grep '^game-.*\.keys$' | head -n 1
}

# Entry 1: the game, recorded as game-YYYYMMDD-HHMMSS.keys beside the table
# it starts from (the same name, .HIS), which a replay needs to be the same
# game; the game itself names where its table is.
record_game() {
  if [ "$record" = 0 ] || ! (umask 077 && mkdir -p "$recordings") 2>/dev/null ||
    [ ! -O "$recordings" ]; then
    play "$bin/vorblix"
    return
  fi
  stamp=$(date +%Y%m%d-%H%M%S)
  name=game-$stamp
  n=2
  while [ -e "$recordings/$name.keys" ]; do
    name=game-$stamp-$n
    n=$((n + 1))
  done
  table=$("$bin/vorblix" --help | sed -n 's/^High scores: //p')
  if [ -n "$table" ] && [ -f "$table" ]; then cp "$table" "$recordings/$name.HIS"; fi
  status=0
  (PCHOST_RECORD=$recordings/$name.keys && export PCHOST_RECORD && play "$bin/vorblix") ||
    status=$?
  ls -t "$recordings" 2>/dev/null | grep '^game-.*\.keys$' | tail -n +$((keep + 1)) |
    while IFS= read -r old; do rm -f "$recordings/$old" "$recordings/${old%.keys}.HIS"; done
  return "$status"
}

# Entry 2: the last recorded game replayed by a copy of the game in a
# folder of its own, from the table the game started from; the player's
# table is left as it is. Headless (where no window plays) the recording is
# the replay's key script. With none yet, a page says so.
watch() {
  last=$(last_recording)
  if [ -z "$last" ]; then
    show "$bin/kw6" nogame.gif
    # kw6 accepts Esc alone: anything else means it could not run.
    [ "$code" = 0 ] || exit "$code"
    return 0
  fi
  replay=$work/replay
  rm -rf "$replay" && mkdir "$replay" && cp "$bin/vorblix" "$replay/vorblix" || {
    echo "menu: the game could not be copied to replay $recordings/$last" >&2
    return 1
  }
  started=$recordings/${last%.keys}.HIS
  if [ -f "$started" ]; then
    table=$("$replay/vorblix" --help | sed -n 's/^High scores: //p')
    cp "$started" "$table" || return 1
  fi
  # The replay runs in its own folder too, where no table of an earlier
  # version can stand in for the one its game started from.
  if [ "${PCHOST_VIDEO:-window}" = window ]; then
    (cd "$replay" && PCHOST_PLAY=$recordings/$last && export PCHOST_PLAY &&
      play "$replay/vorblix")
  else
    clock=$(sed -n 's/^# PCHOST_CLOCK=//p' "$recordings/$last" | head -n 1)
    (cd "$replay" && PCHOST_KEYS=$recordings/$last && export PCHOST_KEYS &&
      if [ -n "$clock" ]; then PCHOST_CLOCK=$clock && export PCHOST_CLOCK; fi &&
      "$replay/vorblix")
  fi
}

if [ -t 0 ] || ! [ -t 1 ]; then
  kw=kw3 menu=menu.gif
else
  kw=kw8 menu=games.gif
fi

while :; do
  show "$bin/$kw" "$menu"
  if [ "$failed" = 1 ]; then
    echo "menu: KW could not show $menu" >&2
    exit 1
  fi
  case $code in
    0) exit 0 ;;
    1) record_game ;;
    2) watch ;;
    3)
      show "$bin/kw6" '&' back.gif
      # kw6 accepts Esc alone: anything else means it could not run.
      [ "$code" = 0 ] || exit "$code"
      continue
      ;;
    124 | 125)
      # The PC layer's own ends, never a key: a refused setting or key
      # script (125), a key script run out (124). It has said why.
      exit "$code"
      ;;
    *)
      echo "menu: KW ended with exit code $code" >&2
      exit "$code"
      ;;
  esac
  # The game ends with 0; anything else (no display, a bad setting) would
  # only come back, so the menu stops there too.
  status=$?
  [ "$status" = 0 ] || exit "$status"
done
