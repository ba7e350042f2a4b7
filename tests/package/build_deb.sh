#!/usr/bin/env bash
# Builds the Debian package of BUILD_DIR into OUT_DIR, for the package tests.
# Usage: build_deb.sh BUILD_DIR OUT_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
version=$3
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$out/vantorel_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { echo "no $(basename "$deb"); made: $(ls "$out")" >&2; exit 1; }
echo "built $deb"
