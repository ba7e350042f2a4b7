#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# skipping the ones already present. Runs apt-get as root, through sudo when
# started by another user. Safe to run again.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config python3
    # the window
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-liberation fonts-thai-tlwg
    # the command-line program
    libcli11-dev nlohmann-json3-dev libfmt-dev
    # tests
    googletest libgtest-dev xvfb xauth
    desktop-file-utils appstream binutils-mingw-w64-x86-64 dpkg-dev
    # fuzzing, sanitizers, benchmarks
    clang libclang-rt-14-dev libbenchmark-dev
)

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
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
