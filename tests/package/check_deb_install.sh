#!/usr/bin/env bash
# Installs the Debian package with apt as a user would, starts the installed
# program, reads both manual pages with man, and removes the package again.
# It changes the system it runs on, so it runs only where that system is
# the tests' own (VANTOREL_FRESH_SYSTEM=1, which scripts/fresh-debian.sh
# sets) or where VANTOREL_INSTALL_PACKAGE=1 allows it; it needs root too.
# Otherwise, or when vantorel is already installed on this system (it is
# not ours to replace), the test is skipped (exit 77).
# Usage: check_deb_install.sh DEB
set -euo pipefail
deb=$(realpath "$1")
source "$(dirname "$0")/common.sh"
skip() {
    echo "skipped: $*"
    exit 77
}
[[ ${VANTOREL_FRESH_SYSTEM:-} == 1 || ${VANTOREL_INSTALL_PACKAGE:-} == 1 ]] ||
    skip "installing a package would change this system; VANTOREL_INSTALL_PACKAGE=1 allows it"
[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"

# One run at a time on this system: parallel builds share the package database.
exec 9>/tmp/vantorel-package-test.lock
flock 9

if dpkg-query -W -f='${Status}' vantorel 2>/dev/null | grep -q "ok installed"; then
    skip "a vantorel package is already installed here"
fi

scratch=$(mktemp -d)
cleanup() {
    stop_started
    rm -rf "$scratch"
    if dpkg-query -W vantorel >/dev/null 2>&1; then
        env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -q vantorel >/dev/null ||
            echo "could not remove the vantorel package" >&2
    fi
}
trap cleanup EXIT

# The dependencies are in the tests' own package set: installing the package
# must bring in nothing else.
apt-get install -s --no-install-recommends "$deb" >"$scratch/plan.log" 2>&1 ||
    fail "apt-get cannot install $(basename "$deb"): $(cat "$scratch/plan.log")"
others=$(sed -n 's/^Inst \([^ ]*\).*/\1/p' "$scratch/plan.log" | grep -vx vantorel || true)
[[ -z $others ]] || fail "installing the package would also install: $others"
env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log" >&2
    fail "apt-get could not install $(basename "$deb")"
}

[[ $(command -v vantorel) == /usr/bin/vantorel ]] || fail "vantorel is not /usr/bin/vantorel"
[[ $(vantorel-cli 11059200 | sed -n 11p) == "             MOV     B,#=28800" ]] ||
    fail "the installed vantorel-cli does not write the listing"

for page in vantorel vantorel-cli; do
    [[ $(man -w "$page") == /usr/share/man/man1/$page.1.gz ]] || fail "man finds no page $page(1)"
    MANWIDTH=80 man -P cat "$page" >"$scratch/$page.txt" 2>"$scratch/man.err" ||
        fail "man $page failed: $(cat "$scratch/man.err")"
    grep -q "^NAME" "$scratch/$page.txt" || fail "man $page shows no NAME section"
done
grep -qF -- "--crystals-for=LIST" "$scratch/vantorel-cli.txt" || fail "man vantorel-cli lacks --crystals-for"
grep -qF "xvfb-run -a vantorel" "$scratch/vantorel.txt" || fail "man vantorel lacks the way to start it without a display"

stays_up vantorel "$scratch/stderr"

env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -q vantorel >/dev/null
[[ ! -e /usr/bin/vantorel && ! -e /usr/share/man/man1/vantorel-cli.1.gz ]] ||
    fail "files are left after removing the package"
echo "package installs, starts, shows its manual pages and is removed: ok"
