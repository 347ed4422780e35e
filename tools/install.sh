#!/bin/sh
# SPDX-License-Identifier: MIT
# make install: installs a build folder into its prefix (or PREFIX) and
# keeps, for that prefix alone, the list of files installed and of the
# folders that the installation made, deepest first, so that make
# uninstall PREFIX=... can take exactly that installation away again. Which
# folders are new is known only from the files installed, so the files go
# into a scratch folder first, to see where they land.
# Usage: sh tools/install.sh BUILD [PREFIX]    (DESTDIR is honoured; CMAKE
# names the cmake to run)
set -eu
here=$(dirname "$0")
build=$1
# A prefix written with "." or ".." names folders that never exist.
prefix=${2:+$(realpath -m -- "$2")}
manifest=$build/install_manifest.txt

cmake=${CMAKE:-cmake}
install_build() {
  if [ -n "$prefix" ]; then
    "$cmake" --install "$build" --prefix "$prefix"
  else
    "$cmake" --install "$build"
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch install_build >/dev/null
# The list has no line end after its last line.
while IFS= read -r file || [ -n "$file" ]; do
  folder=$(dirname "$file")
  while [ "$folder" != / ] && [ "$folder" != . ] && [ ! -d "${DESTDIR:-}$folder" ]; do
    echo "$folder"
    folder=$(dirname "$folder")
  done
done <"$manifest" | LC_ALL=C sort -ru >"$scratch/folders"
install_build
records=$(sh "$here/install_records.sh" "$build" "${prefix:-}")
mkdir -p "$records"
cp "$manifest" "$records/files.txt"
cp "$scratch/folders" "$records/folders.txt"
