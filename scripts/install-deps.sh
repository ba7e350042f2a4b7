#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, skipping the ones already
# present. Runs apt-get as root, through sudo when started by another user.
# Safe to run again.
#
# Usage: install-deps.sh [run|test|windows|web]
#   run      what building and running both programs needs
#   test     that, and what the tests, the sanitizer and fuzzing runs and the
#            benchmarks need (the default)
#   windows  what cross-building the Windows programs, testing them under
#            wine and packaging them needs
#   web      what building the page with Emscripten and testing it in
#            headless Chromium needs (npm too, unless one is on PATH)
set -euo pipefail

set_name=${1:-test}

run_packages=(
    cmake ninja-build g++
    # the window, and the fonts its layout is measured for (Thai: the hint)
    qt6-base-dev fonts-liberation fonts-thai-tlwg
    # the command-line program
    nlohmann-json3-dev libfmt-dev
    # the distribution's hardening flags (dpkg-buildflags)
    dpkg-dev
)
test_packages=(
    python3 googletest libgtest-dev
    # signals delivered to vantorel-cli at a chosen system call
    strace
    # the real window as a process, on a virtual X server
    xvfb xauth python3-xlib
    # the install tree, the Debian package (CPack needs file and dpkg-dev)
    # and the Windows version record
    desktop-file-utils appstream file dpkg-dev lintian man-db binutils-mingw-w64-x86-64
    # hardening-check; diffoscope shows where two builds of a release differ
    devscripts diffoscope-minimal
    # the release's zip with its entries sorted
    strip-nondeterminism
    # fuzzing, sanitizers, benchmarks
    clang libclang-rt-14-dev libbenchmark-dev
    # the listing assembled and run on a simulated 8051
    sdcc sdcc-ucsim
)
windows_packages=(
    cmake ninja-build python3 nlohmann-json3-dev libfmt-dev googletest
    # the cross compiler (posix threads: GoogleTest needs std::mutex)
    g++-mingw-w64-x86-64-posix
    # wine with its own fonts (MS Sans Serif), and the fonts the hint needs
    wine wine64 fonts-wine fonts-liberation fonts-thai-tlwg
    # the window test's display and key presses; the installer
    xvfb xauth xdotool nsis
)

web_packages=(
    cmake ninja-build g++ nlohmann-json3-dev libfmt-dev
    # the page's compiler (it brings clang, lld, binaryen and node)
    emscripten
    # the browser, its driver and Python's binding to it; fonts for the
    # screenshots
    chromium chromium-driver python3 python3-selenium fonts-liberation fonts-dejavu-core
    # the print layout's PDF, read and turned into pictures
    poppler-utils
)
# chromedriver and Selenium find the browser and each other at "localhost",
# which a system without /etc/hosts (a minimal container) does not resolve;
# this name service module resolves it.
if ! getent hosts localhost >/dev/null; then
    web_packages+=(libnss-myhostname)
fi
# axe-core comes from npm. A machine whose node and npm come from elsewhere
# keeps them: Debian's npm could conflict with that npm.
if ! command -v npm >/dev/null; then
    web_packages+=(npm)
fi

case $set_name in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
windows) packages=("${windows_packages[@]}") ;;
web) packages=("${web_packages[@]}") ;;
*)
    echo "usage: $0 [run|test|windows|web]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root (apt-get install ${missing[*]}), or install sudo." >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${as_root[@]}" "${apt[@]}" update -q
"${as_root[@]}" "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
