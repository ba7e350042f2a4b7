#!/usr/bin/env bash
# Prepares the prefix that the Windows cross build finds its libraries in:
# GoogleTest built from Debian's sources with the mingw toolchain, and
# package files for the header-only libraries ({fmt}, nlohmann-json)
# that point at a folder holding only their headers. Debian's own package
# files would add -isystem /usr/include, whose glibc headers break mingw's.
# Usage: stage.sh STAGE_DIR
set -euo pipefail
stage=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/mingw-w64-x86_64.cmake"

if [[ ! -f $stage/lib/cmake/GTest/GTestConfig.cmake ]]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$stage" \
        -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$work" >/dev/null
    cmake --install "$work" >/dev/null
fi

mkdir -p "$stage/include"
for dir in fmt nlohmann; do
    rm -rf "${stage:?}/include/$dir"
    cp -r "/usr/include/$dir" "$stage/include/$dir"
done

# header_only_package NAME VERSION TARGET [DEFINITION]
header_only_package() {
    local name=$1 version=$2 target=$3 definition=${4:-}
    local dir="$stage/lib/cmake/$name"
    mkdir -p "$dir"
    cat >"$dir/${name}Config.cmake" <<CONFIG
# Written by stage.sh: the Windows build uses these headers only.
if(NOT TARGET $target)
    add_library($target INTERFACE IMPORTED)
    set_target_properties($target PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "$stage/include"
        INTERFACE_COMPILE_DEFINITIONS "$definition")
endif()
CONFIG
    cat >"$dir/${name}ConfigVersion.cmake" <<VERSION
set(PACKAGE_VERSION "$version")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
VERSION
}

version_of() { dpkg-query -W -f='${Version}' "$1" | sed 's/[-+~].*//'; }
header_only_package nlohmann_json "$(version_of nlohmann-json3-dev)" nlohmann_json::nlohmann_json
header_only_package fmt "$(version_of libfmt-dev)" fmt::fmt-header-only FMT_HEADER_ONLY=1
