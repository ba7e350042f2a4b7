#!/usr/bin/env bash
# Checks the Debian package's fields and files as a maintainer would (the
# dependencies the scan cannot see, the licence, the changelog, manual pages
# and completion, stripped programs), then unpacks it into a scratch root and
# starts the program its desktop entry names, on the offscreen platform.
# Usage: check_deb_contents.sh DEB APP_ID LICENSE VERSION
set -euo pipefail
deb=$1
app_id=$2
license=$3
expected_version=$4
source "$(dirname "$0")/common.sh"
scratch=$(mktemp -d)
cleanup() {
    stop_started
    rm -rf "$scratch"
}
trap cleanup EXIT

version=$(dpkg-deb -f "$deb" Version)
[[ $version == "$expected_version" ]] || fail "wrong version: $version"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6widgets6 libstdc++6 qt6-qpa-plugins fonts-liberation fonts-thai-tlwg; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[[ -z $(dpkg-deb -f "$deb" Recommends) ]] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

root="$scratch/root"
dpkg -x "$deb" "$root"
doc=usr/share/doc/vantorel
for f in usr/bin/vantorel usr/bin/vantorel-cli "$doc/copyright" "$doc/changelog.gz" \
    usr/share/man/man1/vantorel.1.gz usr/share/man/man1/vantorel-cli.1.gz \
    usr/share/bash-completion/completions/vantorel-cli \
    "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"; do
    [[ -f $root/$f ]] || fail "not in the package: /$f"
done

for program in vantorel vantorel-cli; do
    kind=$(file -b "$root/usr/bin/$program")
    [[ $kind == *", stripped"* ]] || fail "$program is not stripped: $kind"
done

# gzip -9n: maximum compression (XFL 2), no file name (FLG bit 3), no time.
for f in "$doc/changelog.gz" usr/share/man/man1/vantorel.1.gz usr/share/man/man1/vantorel-cli.1.gz; do
    gzip -t "$root/$f" || fail "/$f is not a valid gzip file"
    read -r -a header < <(od -An -tu1 -N9 "$root/$f")
    ((header[3] & 8)) && fail "/$f records a file name"
    ((header[4] + header[5] + header[6] + header[7] == 0)) || fail "/$f records a time"
    ((header[8] == 2)) || fail "/$f is not compressed with -9"
done

head -1 < <(zcat "$root/$doc/changelog.gz") | grep -qF "vantorel ($version) " ||
    fail "the changelog's latest entry is not $version"
copyright="$root/$doc/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat (MIT) licence"
# Every line of the licence's terms appears in the copyright file.
while IFS= read -r line; do
    [[ -z $line ]] && continue
    grep -qxF " $line" "$copyright" || fail "copyright lacks the licence line: $line"
done < <(sed -n '/^Permission is hereby granted/,$p' "$license")

exec_line=$(grep '^Exec=' "$root/usr/share/applications/$app_id.desktop")
program=${exec_line#Exec=}
program=${program%% *}
installed="$root/usr/bin/$program"
[[ -x $installed ]] || fail "Exec names '$program', not in the package's /usr/bin"

[[ $("$root/usr/bin/vantorel-cli" --version) == "vantorel-cli $expected_version" ]] || fail "vantorel-cli --version"

stays_up "$installed" "$scratch/stderr"
echo "package contents: ok ($(basename "$deb"))"
