#!/usr/bin/env bash
# Builds every artifact of a release from the checked-out commit into dist/:
# the Debian package, the Windows zip and installer, and the page, with a
# SHA256SUMS file of them. The programs go through the same hardening and
# Windows 7 checks as in the tests. The tree must be clean, so that the artifacts are
# the commit's. Two runs of a commit give the same bytes wherever the clone
# lies and whatever the time, umask or locale (scripts/reproduce.sh checks
# that): every time stamp is the commit's (SOURCE_DATE_EPOCH), build paths
# are mapped away, and the packages' files are sorted and carry that time.
# DIST_DIR (default: dist) and BUILD_ROOT (default: build-release) choose
# the folders; ARTIFACTS (default: "deb windows page") chooses what to build.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

artifacts=${ARTIFACTS:-deb windows page}
for artifact in $artifacts; do
    case $artifact in
    deb) bash scripts/install-deps.sh test ;;
    windows) bash scripts/install-deps.sh windows ;;
    page) bash scripts/install-deps.sh web ;;
    *)
        echo "unknown artifact '$artifact' (deb, windows, page)" >&2
        exit 2
        ;;
    esac
done

if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "the tree has uncommitted changes: commit them first" >&2
    exit 1
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# CPack gives the .deb's members the modes of the files it writes, and the
# zip's entries their time as local time, which has no zone.
umask 022
export TZ=UTC
version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)

root=$(mkdir -p "${BUILD_ROOT:-build-release}" && cd "${BUILD_ROOT:-build-release}" && pwd)
dist=$(mkdir -p "${DIST_DIR:-dist}" && cd "${DIST_DIR:-dist}" && pwd)
rm -f "$dist"/*

for artifact in $artifacts; do
    case $artifact in
    deb)
        echo "== the Debian package"
        cmake --preset run -B "$root/linux" >/dev/null
        cmake --build "$root/linux"
        rm -rf "$root/linux/package"
        (cd "$root/linux" && cpack -G DEB -B "$root/linux/package" >/dev/null)
        deb="vantorel_${version}_$(dpkg --print-architecture).deb"
        cp "$root/linux/package/$deb" "$dist/"
        bash tests/package/check_deb_hardening.sh "$dist/$deb"
        ;;
    windows)
        echo "== the Windows zip and installer"
        bash cmake/windows/stage.sh "$root/windows-stage"
        cmake --preset windows -B "$root/windows" -DVANTOREL_BUILD_TESTS=OFF \
            -DVANTOREL_WINDOWS_STAGE="$root/windows-stage" >/dev/null
        cmake --build "$root/windows"
        rm -f "$root/windows"/vantorel-*-win64.*
        (cd "$root/windows" && cpack -G "ZIP;NSIS" >/dev/null)
        # CPack adds the zip's entries in the order the file system lists
        # them, which differs between file systems.
        strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" \
            "$root/windows/vantorel-$version-win64.zip"
        cp "$root/windows/vantorel-$version-win64.zip" "$root/windows/vantorel-$version-win64.exe" \
            "$dist/"
        bash tests/windows/check_imports.sh x86_64-w64-mingw32-objdump 1048576 \
            tests/windows/windows7_imports.txt \
            "$root/windows/app/vantorel.exe" "$root/windows/cli/vantorel-cli.exe"
        ;;
    page)
        echo "== the page"
        # As in scripts/web.sh: Emscripten's optimiser needs Debian's acorn.
        export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
        emcmake cmake -S "$source" --preset web -B "$root/web" -DVANTOREL_BUILD_TESTS=OFF \
            >/dev/null
        cmake --build "$root/web"
        cp "$root/web/vantorel.html" "$dist/vantorel-$version.html"
        ;;
    esac
done

sums=$(cd "$dist" && find . -maxdepth 1 -type f -printf '%f\n' | sort | xargs sha256sum --)
echo "$sums" >"$dist/SHA256SUMS"
echo "wrote $dist:"
(cd "$dist" && cat SHA256SUMS)
