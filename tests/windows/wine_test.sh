#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows edition under Wine, against the Linux build of the same tree:
#   game       the golden runs and the game's end-to-end cases headless: the
#              same exit code, output, snapshots (PNG bytes, state JSON) and
#              table bytes
#              and --help naming %APPDATA%\vorblix\ and the folder found
#   kw         KW.EXE and each copy through a batch file's IF ERRORLEVEL
#              (wine cmd /c), as the Linux copies end; KW's messages for a
#              missing picture and a bad GIF, byte for byte
#   menu       MENU.BAT's ends under wine cmd /c
#   scores     the table's place and its lock: a copy in a folder it may
#              not write (a read-only mount, in a mount namespace of its
#              own) keeps the table in %APPDATA%\vorblix\, the bytes the
#              Linux game writes; two games at once on one table keep both
#              entries, as one game after the other would
#   zip        the package's contents: the names, no DLL, CR LF texts
#   installer  the installer's silent install, a game, and the silent
#              uninstall, which leaves the player's files alone
#   window     a game in the window under Wine on Xvfb, played with xdotool
#              keys while recording, replayed headless by the Linux build to
#              the same table (a recording is the same file on both)
# Usage: wine_test.sh SOURCE LINUX_BUILD WINDOWS_BUILD CASE
# Exit code 77 (skipped, with the reason) where Wine or the Windows build
# (make windows) is missing.
set -u
source=$(cd "$1" && pwd) linux=$(cd "$2" && pwd) case=$4
win=$(cd "$3" 2>/dev/null && pwd) || win=$3
zip=$(ls "$win"/vorblix-*-win64.zip 2>/dev/null | head -n 1)
if ! command -v wine >/dev/null 2>&1; then
  echo "skipped: wine is not installed (tools/deps.sh windows)"
  exit 77
fi
if [ -z "$zip" ] || [ ! -x "$linux/vorblix" ]; then
  echo "skipped: no Windows build in $win (make windows builds it)"
  exit 77
fi
package=$win/package/$(basename "$zip" .zip)
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-$case.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
prefix=$win/wine
run_wine() { sh "$source/tools/wine-run.sh" "$prefix" "$@"; }
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the Linux program and the Windows one, each in a folder of its own
# holding a copy of it, with the same environment (NAME=VALUE words) and key
# script; then compares everything: exit code, output and every file left.
same_run() {
  name=$1 linux_program=$2 windows_program=$3 keys=$4
  shift 4
  for side in linux windows; do
    mkdir -p "$work/$name/$side"
    cp "$keys" "$work/$name/$side/run.keys"
    [ -z "${table:-}" ] || cp "$table" "$work/$name/$side/VORBLIX.HIS"
  done
  cp "$linux_program" "$work/$name/linux/"
  cp "$windows_program" "$work/$name/windows/"
  lp=./$(basename "$linux_program") wp=./$(basename "$windows_program")
  (cd "$work/$name/linux" && env PCHOST_VIDEO=headless PCHOST_KEYS=run.keys PCHOST_SNAPSHOT=snap- \
    "$@" "$lp" $args >../linux.out 2>../linux.err; echo $? >../linux.code)
  (cd "$work/$name/windows" && env PCHOST_VIDEO=headless PCHOST_KEYS=run.keys PCHOST_SNAPSHOT=snap- \
    "$@" sh "$source/tools/wine-run.sh" "$prefix" "$wp" $args >../windows.out 2>../windows.err
    echo $? >../windows.code)
  rm -f "$work/$name/linux/$(basename "$linux_program")" "$work/$name/windows/$(basename "$windows_program")"
  for what in code out err; do
    cmp -s "$work/$name/linux.$what" "$work/$name/windows.$what" ||
      fail "$name: the $what differs: $(head -c 200 "$work/$name/linux.$what") | $(head -c 200 "$work/$name/windows.$what")"
  done
  (cd "$work/$name/linux" && ls) >"$work/$name/linux.files"
  (cd "$work/$name/windows" && ls) >"$work/$name/windows.files"
  cmp -s "$work/$name/linux.files" "$work/$name/windows.files" ||
    fail "$name: other files: $(tr '\n' ' ' <"$work/$name/linux.files") | $(tr '\n' ' ' <"$work/$name/windows.files")"
  while IFS= read -r file; do
    cmp -s "$work/$name/linux/$file" "$work/$name/windows/$file" || fail "$name: $file differs"
  done <"$work/$name/linux.files"
  count=$(wc -l <"$work/$name/linux.files")
  echo "$name: exit code $(cat "$work/$name/linux.code"), $count files compared"
}

game() {
  golden=$source/tests/e2e/golden
  fixtures=$source/tests/e2e/fixtures
  # Name, key script, switches, settings; a table given in `table` is the
  # one the game starts with (the first case's, carried on).
  table='' args=''
  same_run s1_full_game "$linux/vorblix" "$package/VORBLIX.EXE" "$golden/s1_full_game.keys" \
    PCHOST_CLOCK=09:00:00.00
  table=$work/s1_full_game/linux/VORBLIX.HIS
  same_run s3_chain_on_a_table "$linux/vorblix" "$package/VORBLIX.EXE" "$golden/s3_chain.keys" \
    PCHOST_CLOCK=12:00:00.00
  table='' args=-d
  same_run played_slow "$linux/vorblix" "$package/VORBLIX.EXE" "$fixtures/played_game.keys" \
    PCHOST_CLOCK=23:59:59.00 PCHOST_SNAPSHOT_EXIT=exit
  args=''
  same_run played_novesa "$linux/vorblix" "$package/VORBLIX.EXE" "$fixtures/played_game.keys" \
    PCHOST_ADAPTER=novesa PCHOST_SNAPSHOT_EXIT=exit
  printf '@30 snap instructions\n@40 tap Space\n@200 close\n' >"$work/closed.keys"
  same_run closed_in_play "$linux/vorblix" "$package/VORBLIX.EXE" "$work/closed.keys" \
    PCHOST_SNAPSHOT_EXIT=exit
  # The usage in the system's own words: the player's folder as a variable
  # and as found in this prefix, cmd.exe's "^&", no manual pages.
  appdata='C:\users\'"$(id -un)"'\AppData\Roaming\vorblix\'
  help=$(cd "$work" && run_wine "$package/VORBLIX.EXE" --help | tr -d '\r')
  for line in "(beside the program, or in %APPDATA%\\vorblix\\, $appdata," \
    "Settings: %APPDATA%\\vorblix\\pchost.conf (${appdata}pchost.conf)" \
    "and the PCHOST_* variables; see README.TXT."; do
    printf '%s\n' "$help" | grep -qxF "$line" || fail "VORBLIX.EXE --help has no line $line"
  done
  help=$(cd "$work" && run_wine "$package/KW.EXE" --help | tr -d '\r')
  printf '%s\n' "$help" | grep -qF 'KW.EXE ^& PICTURE ' && printf '%s\n' "$help" | grep -qxF 'KW.TXT.' ||
    fail "KW.EXE --help: $help"
  echo "--help: the folders of Windows"
}

# A batch file that says which code KW ended with, asked the DOS way:
# IF ERRORLEVEL N holds for N and every code above, so the highest first.
write_codes_batch() {
  {
    printf '@echo off\r\n%%1 %%2\r\n'
    for n in 11 10 9 8 7 6 5 4 3 2 1; do printf 'if errorlevel %s goto c%s\r\n' "$n" "$n"; done
    printf 'echo code 0\r\nexit /b 0\r\n'
    for n in 11 10 9 8 7 6 5 4 3 2 1; do printf ':c%s\r\necho code %s\r\nexit /b %s\r\n' "$n" "$n" "$n"; done
  } >"$1"
}

kw() {
  pictures=$work/pictures
  mkdir -p "$pictures"
  cp "$package"/*.EXE "$package/MENU.GIF" "$pictures/"
  write_codes_batch "$pictures/CODES.BAT"
  # Each copy with each key that can choose: a digit, its next, Space,
  # Enter; a key a copy ignores leaves the Esc after it (code 0).
  for copy in KW KW1 KW2 KW3 KW4 KW5 KW6 KW7 KW8; do
    linux_copy=$linux/$(echo "$copy" | tr 'A-Z' 'a-z')
    for key in 1 2 3 4 9 Space Enter; do
      printf '@5 tap %s\n@40 tap Esc\n' "$key" >"$pictures/run.keys"
      expected=$(cd "$pictures" && PCHOST_VIDEO=headless PCHOST_KEYS=run.keys "$linux_copy" MENU.GIF \
        >/dev/null 2>&1; echo $?)
      said=$(cd "$pictures" && PCHOST_VIDEO=headless PCHOST_KEYS=run.keys \
        run_wine cmd /c CODES.BAT "$copy.EXE" MENU.GIF 2>"$work/kw.err"; echo "exit $?")
      code=$(echo "$said" | sed -n 's/^exit //p')
      said=$(echo "$said" | tr -d '\r' | head -n 1)
      # What the program or Wine said goes with a failure: a code above 11
      # shows only as 11 here.
      [ "$said" = "code $expected" ] && [ "$code" = "$expected" ] ||
        fail "$copy with $key: the batch file said '$said' (exit code $code), the Linux copy ended with $expected; standard error: $(head -c 400 "$work/kw.err")"
    done
    echo "$copy: 7 keys through IF ERRORLEVEL"
  done
  # The messages, as the Linux program writes them (CR LF included).
  printf 'GIF89a\001\000' >"$work/BAD.GIF"
  printf 'not a picture at all' >"$work/TEXT.GIF"
  printf '@5 tap Esc\n' >"$work/esc.keys"
  table='' args=''
  for picture in MISSING.GIF BAD.GIF TEXT.GIF; do
    args=$picture
    table=''
    same_run "message_$picture" "$linux/kw" "$package/KW.EXE" "$work/esc.keys"
  done
  args=''
}

menu() {
  copy=$work/menu
  cp -r "$package" "$copy"
  # The key, what MENU.BAT ends with. Each program of the menu takes the
  # script from its start: a key that leads back to the menu would choose
  # again and again, so each row ends in a program that waits on.
  # 4 is no entry; 3 is the keyboard test (the 3 its first key), then its
  # picture; 2, with no game recorded, the page that says so.
  for row in "Esc 0" "4 124" "3 124" "2 124"; do
    set -- $row
    printf '@5 tap %s\n' "$1" >"$copy/run.keys"
    code=$(cd "$copy" && PCHOST_VIDEO=headless PCHOST_KEYS=run.keys \
      run_wine cmd /c MENU.BAT >/dev/null 2>&1; echo $?)
    [ "$code" = "$2" ] || fail "MENU.BAT with $1: exit code $code, not $2"
  done
  rm "$copy/MENU.GIF"
  err=$(cd "$copy" && PCHOST_VIDEO=headless PCHOST_KEYS=run.keys run_wine cmd /c MENU.BAT 2>&1 >/dev/null)
  code=$?
  case $err in
    *"MENU.GIF is missing"*) ;;
    *) fail "MENU.BAT without MENU.GIF said: $err" ;;
  esac
  [ "$code" = 1 ] || fail "MENU.BAT without MENU.GIF: exit code $code, not 1"
  echo "MENU.BAT: 5 ends as expected"
}

# The golden full game without its snapshots, the name typed being $1.
game_keys() {
  grep -v ' snap ' "$source/tests/e2e/golden/s1_full_game.keys" | sed "s/type Ann Lee/type $1/"
}

# The Linux game in folder $1 (a copy of it there, its table beside it), with
# the key script $2.
linux_game() {
  cp "$linux/vorblix" "$1/vorblix"
  (cd "$1" && PCHOST_VIDEO=headless PCHOST_CLOCK=09:00:00.00 PCHOST_KEYS=$2 ./vorblix \
    >/dev/null 2>&1) || fail "the Linux game in $1 ended with $?"
  rm "$1/vorblix"
}

# Whether the tables $1 and $2 differ only in the filler of their entries.
same_but_filler() {
  [ "$(wc -c <"$1")" = 1020 ] && [ "$(wc -c <"$2")" = 1020 ] || return 1
  cmp -l "$1" "$2" | awk '{ p = ($1 - 1) % 85; e = int(($1 - 1) / 85)
    if (p > 80 || p < (e < 2 ? 8 : 6)) bad = 1 } END { exit bad }'
}

scores() {
  game_keys 'Ann Lee' >"$work/ann.keys"
  game_keys 'Bob Roe' >"$work/bob.keys"
  mkdir -p "$work/linux"
  linux_game "$work/linux" "$work/ann.keys"
  cp "$work/linux/VORBLIX.HIS" "$work/ann.his"

  # A folder the game may not write: root passes every permission, so the
  # folder is a read-only mount, seen only inside a mount namespace. Wine's
  # server opens the files, so it must start inside that namespace too: a
  # prefix of this case's own, whose server no other test shares.
  if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    ro_prefix=$win/wine-readonly
    mkdir -p "$work/program" "$work/mounted"
    cp "$package/VORBLIX.EXE" "$work/program/"
    sh "$source/tools/wine-run.sh" "$ro_prefix" cmd /c exit 0 >/dev/null 2>&1
    WINEPREFIX=$ro_prefix wineserver -k 2>/dev/null
    appdata=$(find "$ro_prefix/drive_c/users" -maxdepth 3 -ipath '*/AppData/Roaming' -type d | head -n 1)
    rm -rf "$appdata/vorblix"
    # shellcheck disable=SC2016
    unshare -m sh -c 'mount --bind "$1/program" "$1/mounted" && mount -o remount,bind,ro "$1/mounted" &&
      cd "$1/mounted" && PCHOST_VIDEO=headless PCHOST_CLOCK=09:00:00.00 PCHOST_KEYS=$1/ann.keys \
      sh "$2/tools/wine-run.sh" "$3" VORBLIX.EXE >"$1/readonly.out" 2>&1
      code=$?; sh "$2/tools/wine-run.sh" "$3" VORBLIX.EXE --help >"$1/readonly.help" 2>&1
      WINEPREFIX=$3 wineserver -w; exit $code' sh "$work" "$source" "$ro_prefix" ||
      fail "the game in a read-only folder ended with $?: $(cat "$work/readonly.out")"
    [ "$(ls "$work/program")" = VORBLIX.EXE ] || fail "the read-only folder holds: $(ls "$work/program")"
    cmp -s "$appdata/vorblix/VORBLIX.HIS" "$work/ann.his" ||
      fail "no table in %APPDATA%\\vorblix\\ as the Linux game's: $(ls "$appdata/vorblix" 2>&1)"
    grep -q '^High scores: C:\\users\\.*\\AppData\\Roaming\\vorblix\\VORBLIX.HIS' "$work/readonly.help" ||
      fail "--help in the read-only folder names another table: $(grep '^High' "$work/readonly.help")"
    printf "scores: a read-only folder's table in %s\n" "$(sed -n 's/^High scores: //p' "$work/readonly.help" | tr -d '\r')"
  else
    echo "scores: no read-only folder case (it needs root and a mount namespace)"
  fi

  # Two games at once: whichever saves second takes the first one's table
  # and adds its own entry, so the table is the one that the two games,
  # one after the other, leave, in one order or the other; only the filler
  # after each name may differ (the second save's draws from its own run):
  # bytes 8 to 80 of the two new entries (7 letters), 6 to 80 of the others.
  linux_game "$work/linux" "$work/bob.keys"
  cp "$work/linux/VORBLIX.HIS" "$work/ann_bob.his"
  rm "$work/linux/VORBLIX.HIS"
  linux_game "$work/linux" "$work/bob.keys"
  linux_game "$work/linux" "$work/ann.keys"
  cp "$work/linux/VORBLIX.HIS" "$work/bob_ann.his"
  cmp -s "$work/ann_bob.his" "$work/bob_ann.his" && fail "the two orders leave the same table"
  mkdir -p "$work/pair"
  cp "$package/VORBLIX.EXE" "$work/pair/"
  pairs=10 orders=''
  for pair in $(seq $pairs); do
    rm -f "$work/pair/VORBLIX.HIS"
    for name in ann bob; do
      (cd "$work/pair" && PCHOST_VIDEO=headless PCHOST_CLOCK=09:00:00.00 PCHOST_KEYS=../$name.keys \
        run_wine VORBLIX.EXE >/dev/null 2>&1; echo $? >"../$name.code") &
    done
    wait
    [ "$(cat "$work/ann.code") $(cat "$work/bob.code")" = "0 0" ] ||
      fail "pair $pair: the games ended with $(cat "$work/ann.code") and $(cat "$work/bob.code")"
    if same_but_filler "$work/pair/VORBLIX.HIS" "$work/ann_bob.his"; then
      orders="$orders ab"
    elif same_but_filler "$work/pair/VORBLIX.HIS" "$work/bob_ann.his"; then
      orders="$orders ba"
    else
      fail "pair $pair: the table holds not both entries ($(wc -c <"$work/pair/VORBLIX.HIS") bytes)"
    fi
    [ "$(ls "$work/pair")" = "$(printf 'VORBLIX.EXE\nVORBLIX.HIS')" ] ||
      fail "pair $pair: left $(ls "$work/pair" | tr '\n' ' ')"
  done
  echo "scores: $pairs pairs of games at once kept both entries, saved in the orders$orders"
}

zip_contents() {
  expected="BACK.GIF GAMES.GIF KW.EXE KW.TXT KW1.EXE KW2.EXE KW3.EXE KW4.EXE KW5.EXE KW6.EXE KW7.EXE KW8.EXE KWPATCH.EXE LICENSE.TXT MENU.BAT MENU.GIF NOGAME.GIF README.TXT VORBLIX.EXE"
  folder=$(basename "$zip" .zip)
  names=$(unzip -Z1 "$zip" | sed -n "s|^$folder/\(..*\)|\1|p" | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$names" = "$expected" ] || fail "the zip holds: $names"
  unzip -q "$zip" -d "$work"
  for text in MENU.BAT README.TXT KW.TXT LICENSE.TXT; do
    # Every line ends in CR LF: no LF without its CR.
    if tr -d '\r' <"$work/$folder/$text" | cmp -s - "$work/$folder/$text"; then
      fail "$text has no CR LF line ends"
    fi
    [ "$(grep -c "$(printf '\r')\$" "$work/$folder/$text")" = "$(wc -l <"$work/$folder/$text")" ] ||
      fail "$text has a line without CR"
  done
  # Statically linked: each program imports the system's own DLLs alone.
  for program in "$work/$folder"/*.EXE; do
    foreign=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' |
      grep -viE '^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|shell32|version|advapi32|setupapi|msvcrt|ws2_32|shlwapi|cfgmgr32|hid|dinput8|dxguid|uuid|comdlg32|api-ms-win-.*)\.dll$')
    [ -z "$foreign" ] || fail "$(basename "$program") needs $foreign"
  done
  for program in VORBLIX KW KWPATCH; do
    x86_64-w64-mingw32-objdump -h "$work/$folder/$program.EXE" | grep -q '\.rsrc' ||
      fail "$program.EXE carries no icon or version"
  done
  echo "zip: $(unzip -Z1 "$zip" | wc -l) entries, $(wc -c <"$zip") bytes"
}

installer() {
  setup=$(ls "$win"/vorblix-*-win64-setup.exe 2>/dev/null | head -n 1)
  if [ -z "$setup" ]; then
    echo "skipped: no installer in $win (make windows-installer builds it)"
    exit 77
  fi
  # A prefix of its own: the installation changes it.
  prefix=$work/prefix
  drive=$prefix/drive_c
  run_wine "$setup" /S '/D=C:\VORBLIX' || fail "the silent install ended with $?"
  WINEPREFIX=$prefix wineserver -w
  for file in VORBLIX.EXE KW3.EXE MENU.BAT MENU.GIF UNINSTALL.EXE; do
    [ -f "$drive/VORBLIX/$file" ] || fail "installed: no $file"
  done
  menu_folder=$(find "$drive" -ipath '*start menu/programs/vorblix' -type d | head -n 1)
  [ -n "$menu_folder" ] && [ -f "$menu_folder/VORBLIX.lnk" ] && [ -f "$menu_folder/VORBLIX menu.lnk" ] ||
    fail "no Start-menu entries for the game and the menu"
  # The player's files: a game's table (beside the game, where Wine lets
  # anyone write), the settings.
  cp "$source/tests/e2e/golden/s1_full_game.keys" "$work/run.keys"
  (cd "$work" && PCHOST_VIDEO=headless PCHOST_CLOCK=09:00:00.00 PCHOST_KEYS=run.keys run_wine 'C:\VORBLIX\VORBLIX.EXE' >/dev/null) ||
    fail "the installed game ended with $?"
  [ -f "$drive/VORBLIX/VORBLIX.HIS" ] || fail "the installed game kept no table beside it"
  appdata=$(find "$drive/users" -maxdepth 3 -ipath '*/AppData/Roaming' -type d | head -n 1)
  mkdir -p "$appdata/vorblix" && printf 'PCHOST_VOLUME=20\n' >"$appdata/vorblix/pchost.conf"
  kept=$(cd "$drive/VORBLIX" && ls VORBLIX.HIS 2>/dev/null; cd "$appdata/vorblix" && ls)
  run_wine 'C:\VORBLIX\UNINSTALL.EXE' /S || fail "the silent uninstall ended with $?"
  WINEPREFIX=$prefix wineserver -w
  left=$( (cd "$drive/VORBLIX" 2>/dev/null && ls) ; cd "$appdata/vorblix" && ls)
  [ "$left" = "$kept" ] || fail "left after the uninstall: $(echo $left) (the player's: $(echo $kept))"
  [ -z "$(find "$drive" -ipath '*start menu/programs/vorblix*' 2>/dev/null)" ] || fail "Start-menu entries left"
  echo "installer: installed, played, uninstalled; left $(echo $left)"
}

window() {
  if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "skipped: Xvfb or xdotool is not installed (tools/deps.sh ci)"
    exit 77
  fi
  mkdir -p "$work/played" "$work/replayed"
  cp "$package/VORBLIX.EXE" "$work/played/"
  cp "$linux/vorblix" "$work/replayed/"
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  # Wine's server keeps the display it started with: the runs before this
  # one had none, so it waits for that server to end.
  WINEPREFIX=$prefix wineserver -w
  (cd "$work/played" && PCHOST_RECORD=game.keys PCHOST_VOLUME=0 timeout 60 \
    sh "$source/tools/wine-run.sh" "$prefix" VORBLIX.EXE >/dev/null 2>&1; echo $? >../played.code) &
  game=$!
  window=''
  for _ in $(seq 100); do
    window=$(xdotool search --name VORBLIX 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window of the game under Wine"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  sleep 3  # the instructions
  # A block dropped, moved and dropped, the game ended; then Esc until the
  # program ends (the name's entry, the table), however slowly it goes.
  for key in space Right Right space Escape; do
    xdotool key "$key"
    sleep 0.7
  done
  for _ in $(seq 20); do
    [ -s "$work/played.code" ] && break
    sleep 2
    xdotool key Escape
  done
  wait "$game"
  kill "$xvfb" 2>/dev/null
  [ "$(cat "$work/played.code")" = 0 ] || fail "the game in the window ended with $(cat "$work/played.code")"
  clock=$(sed -n 's/^# PCHOST_CLOCK=//p' "$work/played/game.keys" | head -n 1)
  (cd "$work/replayed" && PCHOST_VIDEO=headless PCHOST_KEYS=../played/game.keys PCHOST_CLOCK=$clock \
    ./vorblix >/dev/null 2>&1) || fail "the replay ended with $?"
  [ -f "$work/played/VORBLIX.HIS" ] || fail "the game in the window kept no table"
  cmp -s "$work/played/VORBLIX.HIS" "$work/replayed/VORBLIX.HIS" ||
    fail "the replay's table differs from the window's"
  echo "window: $(grep -c ' press ' "$work/played/game.keys") key presses recorded, the same table replayed"
}

case $case in
  window) window ;;
  game) game ;;
  kw) kw ;;
  menu) menu ;;
  scores) scores ;;
  zip) zip_contents ;;
  installer) installer ;;
  *) echo "wine_test: no case $case" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
