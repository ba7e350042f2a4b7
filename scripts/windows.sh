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

# A wine prefix of the build's own, so that nothing of the user's is touched.
export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all                      # also silences the "wine32 is missing" hint
# No Mono or Gecko prompt, and no menu builder: it would write the
# installer's Start-menu entries as .desktop and .menu files into the
# user's real home, where they would stay.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

# One X display and one wineserver for the whole run.
source scripts/xvfb.sh
trap 'wineserver -k 2>/dev/null || true; xvfb_stop' EXIT
xvfb_start 1024x768x24

if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wine wineboot --init >/dev/null 2>&1 || true
    wineserver -w
fi
wineserver -w
wineserver -p
# The first wine process starts wine's services, which keep its output
# pipes open: a throwaway one takes that on, not a test.
wine cmd /c exit </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# wine's virtual desktop draws Windows frames and manages focus itself.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
# Debian's wine does not load its own fonts (MS Sans Serif among them).
for font in /usr/share/wine/fonts/*; do
    ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done

cmake -S "$source" --preset windows -B "$build_dir" -DVANTOREL_WINDOWS_STAGE="$stage" >/dev/null
cmake --build "$build_dir"
# The first window of a wine session starts the desktop's processes, which
# inherit that program's output pipes: started by a test, they would hold
# its pipes open and CTest would wait for them until its timeout. One window
# opened here, detached from any pipe, takes that on.
wine "$build_dir/tests/windows/window_test.exe" --gtest_filter='WindowTest.TabOrder*' \
    </dev/null >/dev/null 2>&1 || true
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
