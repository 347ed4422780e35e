#!/bin/sh
# SPDX-License-Identifier: MIT
# make uninstall: removes the files that the installation from a build
# folder into one prefix listed (kept by tools/install.sh for that prefix
# alone), then the folders it made that are left empty. A folder that holds
# anything else stays, and so does every folder that was there before the
# installation, and every other prefix's installation.
# Usage: sh tools/uninstall.sh BUILD [PREFIX]    (PREFIX: the configured
# one when not given; DESTDIR as at the installation)
set -eu
here=$(dirname "$0")
build=$1
prefix=${2:+$(realpath -m -- "$2")}
records=$(sh "$here/install_records.sh" "$build" "${prefix:-}")
files=$records/files.txt
folders=$records/folders.txt
if [ ! -f "$files" ]; then
  # A plain cmake --install keeps no record of its own, only CMake's list
  # of the last installation: it is this prefix's when every file it names
  # lies in it. No folders are known then, so none is removed.
  under=$(realpath -m -- "${prefix:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)}")
  if [ -s "$build/install_manifest.txt" ] &&
    awk -v p="$under/" 'substr($0, 1, length(p)) != p { bad = 1 } END { exit bad }' \
      "$build/install_manifest.txt"; then
    files=$build/install_manifest.txt
    folders=/dev/null
  else
    echo "uninstall: nothing was installed from $build into ${DESTDIR:-}${prefix:-the configured prefix}" >&2
    exit 1
  fi
fi
# The list has no line end after its last line.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "${DESTDIR:-}$file" ] || [ -L "${DESTDIR:-}$file" ]; then
    echo "-- Removing: ${DESTDIR:-}$file"
    rm -f "${DESTDIR:-}$file"
  fi
done <"$files"
while IFS= read -r folder || [ -n "$folder" ]; do
  if rmdir "${DESTDIR:-}$folder" 2>/dev/null; then echo "-- Removing: ${DESTDIR:-}$folder/"; fi
done <"$folders"
# CMake's list of the last installation goes with it when it is this one.
if [ "$files" = "$build/install_manifest.txt" ] ||
  cmp -s "$files" "$build/install_manifest.txt"; then
  rm -f "$build/install_manifest.txt"
fi
rm -rf "$records"
rmdir "$build/installs" 2>/dev/null || true
