#!/bin/sh
# The shared libraries a program names (readelf's NEEDED entries) must be
# the C library and, at most, the dynamic loader.
# Usage: loads_only_libc.sh PROGRAM
needed=$(readelf -d "$1" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
echo "$1 needs: $needed"
case "$needed" in
'ld-linux-x86-64.so.2 libc.so.6 ' | 'libc.so.6 ') exit 0 ;;
*) exit 1 ;;
esac
