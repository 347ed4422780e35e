#!/bin/sh
# SPDX-License-Identifier: MIT
# make uninstall: removes the files that the last installation from a build
# folder listed (BUILD/install_manifest.txt), then the folders it made
# (BUILD/install_folders.txt, written by tools/install.sh) that are left
# empty. A folder that holds anything else stays, and so does every folder
# that was there before the installation.
# Usage: sh tools/uninstall.sh BUILD    (DESTDIR as at the installation)
set -eu
build=$1
manifest=$build/install_manifest.txt
folders=$build/install_folders.txt

if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest is missing: nothing was installed from $build" >&2
  exit 1
fi
# The list has no line end after its last line.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "${DESTDIR:-}$file" ] || [ -L "${DESTDIR:-}$file" ]; then
    echo "-- Removing: ${DESTDIR:-}$file"
    rm -f "${DESTDIR:-}$file"
  fi
done <"$manifest"
# A later cmake --install rewrote the list of files but made no record of
# folders: the record left is an older installation's.
if [ -f "$folders" ] && [ -z "$(find "$manifest" -newer "$folders")" ]; then
  while IFS= read -r folder || [ -n "$folder" ]; do
    if rmdir "${DESTDIR:-}$folder" 2>/dev/null; then echo "-- Removing: ${DESTDIR:-}$folder/"; fi
  done <"$folders"
fi
rm -f "$manifest" "$folders"
