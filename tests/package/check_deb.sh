#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and starts the
# program its desktop entry names, on the offscreen platform; the program is
# ended from outside after it has stayed up.
# Usage: check_deb.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
app_id=$2
scratch=$(mktemp -d)
pid=""
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb="$scratch/out/vantorel_1.0.0.0_amd64.deb"
[[ -f $deb ]] || { echo "no $(basename "$deb"); made: $(ls "$scratch/out")" >&2; exit 1; }

[[ $(dpkg-deb -f "$deb" Version) == 1.0.0.0 ]] || { echo "wrong version" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libstdc++6 qt6-qpa-plugins; do
    [[ $depends == *"$lib"* ]] || { echo "Depends lacks $lib: $depends" >&2; exit 1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *fonts-liberation* && $recommends == *fonts-thai-tlwg* ]] ||
    { echo "Recommends lacks the fonts: $recommends" >&2; exit 1; }

root="$scratch/root"
dpkg -x "$deb" "$root"
desktop="$root/usr/share/applications/$app_id.desktop"
exec_line=$(grep '^Exec=' "$desktop")
program=${exec_line#Exec=}
program=${program%% *}
installed="$root/usr/bin/$program"
[[ -x $installed ]] || { echo "Exec names '$program', not in the package's /usr/bin" >&2; exit 1; }

[[ $("$root/usr/bin/vantorel-cli" --version) == "vantorel-cli 1.0.0.0" ]]

QT_QPA_PLATFORM=offscreen "$installed" 2>"$scratch/stderr" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "the program did not stay up:" >&2
    cat "$scratch/stderr" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "package: ok ($(basename "$deb"))"
