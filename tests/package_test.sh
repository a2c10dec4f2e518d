#!/usr/bin/env bash
# Builds the Debian package (scripts/package) into WORK, then checks its
# file list, and the binary and manual page of it unpacked into a root of
# its own.   tests/package_test.sh WORK VERSION
set -euo pipefail
work=$1 version=$2
root=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$work/root"
STUMP_PACKAGE_BUILD="$work/build" "$root/scripts/package" >"$work.log" 2>&1 ||
  { cat "$work.log"; exit 1; }
deb=$(ls "$work"/build/stumpmaint_"$version"_*.deb)

want='./usr/bin/stumpmaint
./usr/share/doc/stumpmaint/README.md
./usr/share/doc/stumpmaint/copyright
./usr/share/man/man1/stumpmaint.1.gz'
have=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$have" = "$want" ] || { echo "files in the package:"; echo "$have"; exit 1; }

dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/stumpmaint" --version | grep -qx "stumpmaint $version" ||
  { echo "--version of the unpacked binary is wrong"; exit 1; }
# Hardened: position independent, relocations read-only and bound at start.
readelf -h "$work/root/usr/bin/stumpmaint" | grep -q 'DYN' || { echo "not PIE"; exit 1; }
readelf -d "$work/root/usr/bin/stumpmaint" | grep -q 'BIND_NOW' || { echo "no -z now"; exit 1; }
readelf -l "$work/root/usr/bin/stumpmaint" | grep -q 'GNU_RELRO' || { echo "no relro"; exit 1; }
man=$work/root/usr/share/man/man1/stumpmaint.1.gz
zcat "$man" | grep -q '^\.TH STUMPMAINT 1' || { echo "the manual page is not there"; exit 1; }
warnings=$(zcat "$man" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
echo "package $deb checked"
