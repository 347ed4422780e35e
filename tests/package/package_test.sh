#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package as a user gets it: built as make deb builds it, checked
# by lintian, appstreamcli and desktop-file-validate, installed with dpkg into
# a scratch root, its programs run headless from there, then purged, after
# which no file of it may be left.
# The scratch root's dpkg database holds the host's entries for exactly the
# packages the package depends on, so dpkg checks the computed dependencies
# against real packages, and nothing touches the host's own database.
# Usage: package_test.sh SOURCE_FOLDER WORK_FOLDER [JOBS]   (77: skipped)
set -u
source=$1
work=$2
jobs=${3:-4}

for tool in dpkg:dpkg dpkg-deb:dpkg dpkg-query:dpkg dpkg-shlibdeps:dpkg-dev \
  dpkg-buildflags:dpkg-dev file:file lintian:lintian appstreamcli:appstream \
  desktop-file-validate:desktop-file-utils timeout:coreutils; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "SKIPPED: ${tool%%:*} is not installed (Debian package ${tool#*:});" \
      "the Debian package was not built or checked (tools/deps.sh ci installs it)"
    exit 77
  fi
done

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

tmp=${TMPDIR:-/tmp}
root=$(mktemp -d "$tmp/vorblix-root-XXXXXX") || exit 1
play=$(mktemp -d "$tmp/vorblix-play-XXXXXX") || exit 1
trap 'rm -rf "$root" "$play"' EXIT

# Runs an installed program headless, in folder $1, with the key script $2,
# leaving its exit code in $code and its output in $play/out and $play/err.
run() {
  folder=$1
  printf '%b' "$2" >"$play/keys"
  shift 2
  (cd "$folder" && PCHOST_VIDEO=headless PCHOST_KEYS="$play/keys" PCHOST_SNAPSHOT="$play/snap-" \
    timeout 60 "$@" >"$play/out" 2>"$play/err")
  code=$?
}

# Width and height of a PNG (big-endian, bytes 16 to 23) or a GIF (little-
# endian, bytes 6 to 9), as "W H".
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
gif_size() {
  od -An -tu1 -j6 -N4 "$1" | awk '{ print $1+$2*256, $3+$4*256 }'
}

# The package, exactly as make deb makes it.
deb=$(sh "$source/packaging/build-deb.sh" "$work/tree" "$jobs" | tail -n 1)
if [ ! -f "$deb" ]; then
  echo "FAILED: packaging/build-deb.sh made no package" >&2
  exit 1
fi
echo "package: $deb ($(wc -c <"$deb") bytes)"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Version: $version"
echo "Depends: $depends"
case $(basename "$deb") in
  "vorblix_${version}_$(dpkg --print-architecture).deb") ;;
  *) fail "$(basename "$deb"): not named vorblix_${version}_$(dpkg --print-architecture).deb" ;;
esac
case $version in
  *-[0-9]*) ;;
  *) fail "version $version has no Debian revision" ;;
esac
# What the programs link, found by dpkg-shlibdeps.
for library in libsdl2-2.0-0 libpng16-16 libc6; do
  case ", $depends" in
    *", $library "* | *", $library,"* | *", $library") ;;
    *) fail "Depends lacks $library: $depends" ;;
  esac
done

echo "--- lintian"
report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1)
lintian_code=$?
printf '%s\n' "$report" | grep -v '^running with root privileges'
[ "$lintian_code" = 0 ] || fail "lintian reports errors or warnings (exit code $lintian_code)"

# The scratch root: an empty dpkg database, then the dependencies' entries.
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/available"
: >"$admin/status"
for name in $(printf '%s\n' "$depends" | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g'); do
  if ! dpkg-query -s "$name" >>"$admin/status" 2>/dev/null; then
    fail "dependency $name is not installed here"
    continue
  fi
  echo >>"$admin/status"
  : >"$admin/info/$(dpkg-query -W -f='${binary:Package}' "$name").list"
done
as_user=""
[ "$(id -u)" = 0 ] || as_user=--force-not-root
# shellcheck disable=SC2086  # $as_user is one option or none
dpkg_root() { dpkg --root="$root" --log="$play/dpkg.log" $as_user "$@"; }

echo "--- dpkg --install"
if ! dpkg_root --install "$deb"; then
  echo "FAILED: dpkg could not install the package" >&2
  exit 1
fi

# The layout of Debian's games policy.
for path in usr/games/vorblix usr/games/kw usr/games/kw1 usr/games/kw2 usr/games/kw3 \
  usr/games/kw4 usr/games/kw5 usr/games/kw6 usr/games/kw7 usr/games/kw8 usr/games/kwpatch \
  usr/games/vorblix-menu usr/share/games/vorblix/menu.sh; do
  if [ ! -f "$root/$path" ] || [ ! -x "$root/$path" ]; then fail "$path: no executable file"; fi
done
for path in usr/share/games/vorblix/menu.gif usr/share/games/vorblix/back.gif \
  usr/share/man/man6/vorblix.6.gz usr/share/man/man6/vorblix-menu.6.gz \
  usr/share/man/man1/kw.1.gz usr/share/man/man1/kw3.1.gz usr/share/man/man1/kwpatch.1.gz \
  usr/share/applications/vorblix.desktop usr/share/icons/hicolor/48x48/apps/vorblix.png \
  usr/share/metainfo/io.github.vorblix.Vorblix.metainfo.xml \
  usr/share/doc/vorblix/copyright usr/share/doc/vorblix/changelog.Debian.gz \
  usr/share/doc/vorblix/KW.TXT usr/lib/games/vorblix/pc_window.so \
  usr/lib/games/vorblix/pc_png.so; do
  [ -f "$root/$path" ] || fail "$path is missing"
done
# Every desktop entry and icon stands where desktops look, also one that a
# later install rule adds.
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; s|^/||')
for path in $(printf '%s\n' "$files" | grep -v '/$' | grep -e '\.desktop$' -e '\.metainfo\.xml$' -e '/icons/'); do
  case $path in
    usr/share/applications/*.desktop | usr/share/metainfo/* | usr/share/icons/hicolor/*) ;;
    *) fail "$path: not where desktop environments look" ;;
  esac
done
# The window backend's module is the programs' private library.
if printf '%s\n' "$files" | grep -v -e '/$' -e '^$' |
  grep -qv -e '^usr/games/' -e '^usr/share/' -e '^usr/lib/games/vorblix/'; then
  fail "files outside /usr/games, /usr/share and /usr/lib/games/vorblix"
fi

echo "--- appstreamcli validate, desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.vorblix.Vorblix.metainfo.xml" ||
  fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
done
# The screenshot the metainfo names is the one the build made, at its size.
image=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)</image>.*|\1 \2 \3|p' \
  "$root/usr/share/metainfo/io.github.vorblix.Vorblix.metainfo.xml")
shot=$work/tree/screenshots/$(basename "${image##* }")
if [ ! -f "$shot" ]; then
  fail "the build made no $shot for the metainfo's $image"
elif [ "$(png_size "$shot")" != "${image% *}" ]; then
  fail "$shot is $(png_size "$shot"), the metainfo says ${image% *}"
fi

echo "--- the installed programs"
# A short game, as a player plays it: not root, so the player may not write
# /usr/games, and the table goes into the player's data folder. As root the
# game runs as nobody; as anyone else /usr/games is made read-only for it.
# One block dropped, Esc, Esc on the table. The package's version is the
# one the game shows.
home=$play/home
mkdir -p "$home"
chmod 755 "$root" "$play"
player=
if [ "$(id -u)" != 0 ]; then
  chmod a-w "$root/usr/games"
elif command -v setpriv >/dev/null 2>&1; then
  chown 65534:65534 "$home"
  player="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
  echo "SKIPPED: setpriv is not installed (Debian package util-linux): the game runs as root" \
    "and keeps its table beside itself"
fi
# shellcheck disable=SC2086  # $player is a command line or nothing
run "$play" '@20 tap Space\n@100 tap Esc\n@120 tap Esc\n' \
  env -u XDG_DATA_HOME HOME="$home" $player "$root/usr/games/vorblix"
[ "$(id -u)" = 0 ] || chmod u+w "$root/usr/games"
[ "$code" = 0 ] || fail "vorblix ended with $code: $(cat "$play/err")"
[ ! -s "$play/err" ] || fail "vorblix: $(cat "$play/err")"
grep -q "^VORBLIX version ${version%-*} " "$play/out" || fail "vorblix does not say version ${version%-*}"
grep -q "This game is freeware!" "$play/out" || fail "vorblix showed no exit screen"
if [ -n "$player" ] || [ "$(id -u)" != 0 ]; then
  table=$home/.local/share/vorblix/VORBLIX.HIS
  [ "$(wc -c <"$table" 2>/dev/null)" = 1020 ] || fail "no VORBLIX.HIS of 1020 bytes in the player's data folder"
  [ ! -e "$root/usr/games/VORBLIX.HIS" ] || fail "VORBLIX.HIS beside the program"
  [ ! -e "$play/VORBLIX.HIS" ] || fail "VORBLIX.HIS in the current folder"
  env -u XDG_DATA_HOME HOME="$home" $player "$root/usr/games/vorblix" --help |
    grep -qx "High scores: $table" || fail "vorblix --help does not name $table"
fi
rm -f "$root/usr/games/VORBLIX.HIS"  # a run as root keeps it there; the purge checks what is left

# The menu picture with kw3: 5 is not one of its keys, 2 is.
data=$root/usr/share/games/vorblix
run "$data" '@5 snap menu\n@10 tap 5\n@12 tap 2\n' "$root/usr/games/kw3" menu.gif
[ "$code" = 2 ] || fail "kw3 menu.gif ended with $code, not 2: $(cat "$play/out" "$play/err")"
[ ! -s "$play/out" ] || fail "kw3 wrote on a key: $(cat "$play/out")"
if [ ! -f "$play/snap-menu.png" ]; then
  fail "kw3 showed no picture"
elif [ "$(png_size "$play/snap-menu.png")" != "$(gif_size "$data/menu.gif")" ]; then
  fail "kw3 showed $(png_size "$play/snap-menu.png"), menu.gif is $(gif_size "$data/menu.gif")"
fi

# The stripped programs keep the bytes kwpatch finds by their markers.
cp "$root/usr/games/kw" "$play/mykw"
if ! "$root/usr/games/kwpatch" "$play/mykw" 4 0 5 >/dev/null; then
  fail "kwpatch cannot patch a copy of the installed kw"
else
  run "$data" '@10 tap 6\n@12 tap Enter\n' "$play/mykw" menu.gif
  [ "$code" = 5 ] || fail "the patched copy ended with $code on Enter, not 5"
fi

# The window backend's module is found from the program's folder: without a
# display the program gets as far as the display, not a missing module.
said=$(cd "$play" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PCHOST_VIDEO=window \
  "$root/usr/games/kw" menu.gif 2>&1 </dev/null >/dev/null)
case $said in
  *"no display could be opened"*) ;;
  *) fail "kw in a window without a display said: $said" ;;
esac

# The menu finds its copies and pictures in the packaged layout.
run "$play" '@10 tap Esc\n' "$root/usr/games/vorblix-menu"
[ "$code" = 0 ] || fail "vorblix-menu ended with $code: $(cat "$play/err")"
[ ! -s "$play/err" ] || fail "vorblix-menu: $(cat "$play/err")"

echo "--- dpkg --purge"
dpkg_root --purge vorblix || fail "dpkg could not purge the package"
for path in $files; do
  path=${path%/}
  if [ -e "$root/$path" ] || [ -L "$root/$path" ]; then fail "left after the purge: /$path"; fi
done
left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
[ -z "$left" ] || fail "left after the purge: $left"
status=$(dpkg-query --admindir="$admin" -W -f='${Status}' vorblix 2>/dev/null)
case $status in
  "" | *not-installed) ;;
  *) fail "dpkg still lists vorblix: $status" ;;
esac

if [ "$failures" != 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package builds, passes lintian, installs, runs and leaves nothing"
