#!/usr/bin/env bash
# The Windows programs: installs what is missing, cross-builds vantorel.exe
# and vantorel-cli.exe with mingw-w64 (warnings are errors), runs every
# Windows test under wine on a virtual X display, and writes the zip and the
# installer into the build folder. The installer is then installed silently
# under wine, and its vantorel-cli.exe must print the golden listing.
# BUILD_DIR (default: build-windows) chooses the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

bash scripts/install-deps.sh windows

build_dir=$(mkdir -p "${BUILD_DIR:-build-windows}" && cd "${BUILD_DIR:-build-windows}" && pwd)
stage="$build_dir/stage"
bash cmake/windows/stage.sh "$stage"

source scripts/wine-session.sh
wine_session_start "$build_dir/wineprefix"

# The benchmarks are built too, and each runs once with the tests.
cmake -S "$source" --preset windows -B "$build_dir" -DVANTOREL_WINDOWS_STAGE="$stage" \
    -DVANTOREL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir"
wine_session_first_window "$build_dir/tests/windows/window_test.exe" \
    --gtest_filter='WindowTest.TabOrder*'
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$(nproc)"

(cd "$build_dir" && cpack -G "ZIP;NSIS" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
zip="$build_dir/vantorel-$version-win64.zip"
installer="$build_dir/vantorel-$version-win64.exe"
[[ -f $zip && -f $installer ]] || { echo "cpack did not write $zip and $installer" >&2; exit 1; }

echo "== the installer, installed silently"
# How many files under the user's menu folders are newer than the
# installer (the folders may not exist).
menu_files() {
    find "$HOME/.local/share/applications" "$HOME/.config/menus" -newer "$installer" \
        2>/dev/null | wc -l || true
}
menus_before=$(menu_files)
wine "$installer" /S
installed="$WINEPREFIX/drive_c/Program Files/Vantorel"
for _ in $(seq 100); do
    [[ -f $installed/bin/vantorel-cli.exe ]] && break
    sleep 0.1
done
wine "$installed/bin/vantorel-cli.exe" 11059200 | cmp - tests/golden/serinit_11059200.asm
[[ -f $installed/bin/vantorel.exe && -f $installed/README.md && -f $installed/LICENSE ]]
ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vantorel/"*.lnk >/dev/null
# The uninstall entry shows the program's icon.
icon=$(for hive in HKLM HKCU; do
    wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantorel" \
        /v DisplayIcon 2>/dev/null
done | tr -d '\r' | grep DisplayIcon || true)
[[ $icon == *'\bin\vantorel.exe' ]] || { echo "uninstall entry's icon: '$icon'" >&2; exit 1; }
menus_after=$(menu_files)
[[ $menus_after == "$menus_before" ]] || { echo "wine wrote menu entries into $HOME" >&2; exit 1; }
wine "$installed/Uninstall.exe" /S
for _ in $(seq 100); do # the uninstaller goes on in the background
    [[ -e $installed/bin/vantorel.exe ]] || break
    sleep 0.1
done
[[ ! -e $installed/bin/vantorel.exe ]] || { echo "the uninstaller left the programs" >&2; exit 1; }

echo "wrote $zip"
echo "wrote $installer"
