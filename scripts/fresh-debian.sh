#!/usr/bin/env bash
# Runs commands as a newcomer would: in a minimal fresh Debian 12 (debootstrap
# --variant=minbase, so no compiler, no Qt, no sudo), on a clean clone of the
# committed HEAD of this repository. What a command needs and does not
# install shows up here, however much this machine already has.
#
#   bash scripts/fresh-debian.sh 'bash scripts/test.sh' ['bash scripts/run.sh' ...]
#
# The commands run one after the other in one new system, unpacked from a
# base system that is built once (2-3 minutes) and kept as a tarball under
# ${FRESH_DEBIAN_CACHE:-/var/tmp/vantorel-fresh-debian}, and thrown away
# after the last one. VANTOREL_FRESH_SYSTEM=1 tells the tests that the system
# is theirs to install packages into. Needs root and the
# network to Debian's mirror (and to npm for the page). Exits with 0 when every
# command exits with 0; the last lines of a failed command's log are printed,
# and every log stays in the cache folder.
set -uo pipefail

if [[ $# -lt 1 ]]; then
    sed -n '2,14p' "$0"
    exit 2
fi
if [[ $(id -u) != 0 ]]; then
    echo "fresh-debian: needs root (debootstrap and chroot)" >&2
    exit 2
fi
project=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel) || exit 2
cache=${FRESH_DEBIAN_CACHE:-/var/tmp/vantorel-fresh-debian}
base=$cache/base.tar
mkdir -p "$cache"

# The mirror this machine uses, which is the one it can reach.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[[ -n $mirror ]] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
mirror=${mirror:-http://deb.debian.org/debian}

if ! command -v debootstrap >/dev/null; then
    apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null || exit 2
fi
if [[ ! -f $base ]]; then
    echo "fresh-debian: building the base system (once)"
    scratch=$(mktemp -d "$cache/base.XXXXXX")
    if ! debootstrap --variant=minbase bookworm "$scratch" "$mirror" >"$cache/debootstrap.log" 2>&1; then
        tail -5 "$cache/debootstrap.log"
        rm -rf "$scratch"
        echo "fresh-debian: debootstrap failed" >&2
        exit 2
    fi
    tar -C "$scratch" -cf "$base.new" . && mv "$base.new" "$base"
    rm -rf "$scratch"
fi

root=
# Unmounts the host's /dev, /proc and /sys from the new system and removes
# it, but never while anything is still mounted inside it: that would
# remove the host's devices.
unmount() {
    [[ -n $root ]] || return 0
    for m in dev proc sys; do umount -l "$root/$m" 2>/dev/null; done
    if grep -q " $root/" /proc/mounts; then
        echo "fresh-debian: still mounted inside $root; left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    root=
}
trap unmount EXIT
# Stopped by a signal, the script still exits through the EXIT trap, so
# that no mount of the host's /dev is left behind.
trap 'exit 130' INT TERM

root=$(mktemp -d "$cache/root.XXXXXX")
tar -C "$root" -xf "$base"
# mktemp makes a folder 0700, and the base's / came from one: as the new
# system's / it would shut every user but root out of everything.
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
# A machine here reaches the mirrors and npm through the certificates it
# trusts; the new system is given the same ones.
ca_env=()
if [[ -f /etc/ssl/certs/ca-certificates.crt ]]; then
    mkdir -p "$root/usr/local/share/ca-certificates" "$root/etc/fresh-debian"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/" 2>/dev/null
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/fresh-debian/ca.pem"
    ca=/etc/fresh-debian/ca.pem
    ca_env=(NODE_EXTRA_CA_CERTS=$ca SSL_CERT_FILE=$ca REQUESTS_CA_BUNDLE=$ca)
fi
if ! { mount -t proc proc "$root/proc" && mount --rbind /sys "$root/sys" &&
    mount --rbind /dev "$root/dev"; }; then
    echo "fresh-debian: cannot mount into the new system" >&2
    exit 2
fi
git clone -q "$project" "$root/root/project" || exit 2

status=0
for command in "$@"; do
    log=$cache/$(echo "$command" | tr -c 'A-Za-z0-9' '_').log
    echo "fresh-debian: $command"
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        TERM=dumb VANTOREL_FRESH_SYSTEM=1 "${ca_env[@]}" \
        /bin/bash -c "cd /root/project && $command" </dev/null >"$log" 2>&1
    rc=$?
    if [[ $rc == 0 ]]; then
        echo "  ok"
    else
        echo "  FAILED with exit $rc; the last lines of $log:"
        tail -25 "$log"
        status=1
    fi
done
exit $status
