#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the folder in which a build keeps the records of its installation
# into one prefix (under one DESTDIR), so that two installations from the
# same build never share a list. PREFIX defaults to the configured one.
# Usage: sh tools/install_records.sh BUILD [PREFIX]
set -eu
build=$1
prefix=${2:-}
if [ -z "$prefix" ]; then
  prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  prefix=${prefix:-/usr/local}
fi
prefix=$(realpath -m -- "$prefix")
where="${DESTDIR:-}$prefix"
key=$(printf '%s' "$where" | cksum | cut -d' ' -f1)
echo "$build/installs/$key"
