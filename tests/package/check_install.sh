#!/usr/bin/env bash
# Installs the build into a staging folder, checks that every file is there,
# and checks the desktop entry and the AppStream metadata with their
# validators.
# Usage: check_install.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1
app_id=$2
version=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

desktop="$stage/usr/share/applications/$app_id.desktop"
metainfo="$stage/usr/share/metainfo/$app_id.metainfo.xml"
for f in "$desktop" "$metainfo" "$stage/usr/bin/vantorel" "$stage/usr/bin/vantorel-cli" \
    "$stage/usr/share/man/man1/vantorel.1.gz" "$stage/usr/share/man/man1/vantorel-cli.1.gz" \
    "$stage/usr/share/bash-completion/completions/vantorel-cli" \
    "$stage/usr/share/doc/vantorel/copyright" "$stage/usr/share/doc/vantorel/changelog.gz"; do
    [[ -f $f ]] || { echo "not installed: ${f#"$stage"}" >&2; exit 1; }
done

desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"

expect_line() {
    grep -qxF "$1" "$desktop" || { echo "$desktop lacks: $1" >&2; exit 1; }
}
expect_line "Exec=vantorel"
expect_line "Icon=application-x-executable"
expect_line "Terminal=false"
expect_line "Categories=Development;Electronics;"
for key in Name Name\\[th\\] Comment Comment\\[th\\]; do
    grep -q "^$key=" "$desktop" || { echo "$desktop lacks $key" >&2; exit 1; }
done
grep -qF "<release version=\"$version\"" "$metainfo" || { echo "metainfo lacks release $version" >&2; exit 1; }
for licence in "<project_license>MIT</project_license>" "<metadata_license>FSFAP</metadata_license>"; do
    grep -qF "$licence" "$metainfo" || { echo "metainfo lacks $licence" >&2; exit 1; }
done
echo "install tree: ok"
