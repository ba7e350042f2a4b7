# Sourced by the scripts that run the Windows programs under wine: the one
# way this project sets up a wine session.
#
# wine_session_start PREFIX: a wine prefix of the build's own at PREFIX, so
# that nothing of the user's is touched, made ready on first use; one X
# display (Xvfb) and one wineserver for the whole session, both ended by an
# EXIT trap it sets.
# wine_session_first_window PROGRAM [ARG...]: runs PROGRAM, which opens a
# window, once, detached from any pipe (see there).

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

wine_session_start() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all                  # also silences the "wine32 is missing" hint
    # No Mono or Gecko prompt, and no menu builder: it would write an
    # installer's Start-menu entries as .desktop and .menu files into the
    # user's real home, where they would stay.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEARCH=win64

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
    local font
    for font in /usr/share/wine/fonts/*; do
        ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # The desktop, for the whole session. Otherwise the program that makes
    # a session's first window starts it, in that program's environment,
    # and it ends a second or two after its last window closes: a program
    # run without a display (the test of that failure) would then start one
    # without a display, and every window made before it ended would fail.
    wine explorer /desktop=Default,1024x768 </dev/null >/dev/null 2>&1 &
    timeout 60 xdotool search --sync --name 'Wine desktop' >/dev/null
}

# The first window of a wine session starts the desktop's processes, which
# inherit that program's output pipes: started by a test, they would hold
# its pipes open and CTest would wait for them until its timeout. One window
# opened here, detached from any pipe, takes that on.
wine_session_first_window() {
    wine "$@" </dev/null >/dev/null 2>&1 || true
}
