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
deb=$(tail -n 1 "$work.log")
[ -f "$deb" ] && [[ $deb == */stumpmaint_"$version"_*.deb ]] ||
  { echo "the last line of scripts/package is no package: $deb"; exit 1; }

want='./usr/bin/stumpmaint
./usr/share/bash-completion/completions/stumpmaint
./usr/share/doc/stumpmaint/README.md.gz
./usr/share/doc/stumpmaint/changelog.gz
./usr/share/doc/stumpmaint/copyright
./usr/share/lintian/overrides/stumpmaint
./usr/share/man/man1/stumpmaint.1.gz'
have=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$have" = "$want" ] || { echo "files in the package:"; echo "$have"; exit 1; }

# lintian --pedantic with info tags: every tag it still shows is a fault
# (the ones left as they are carry an override with its reason).
! grep -E '^[EWIPX]: ' "$work.log" || { echo "lintian reports the tags above"; exit 1; }

description=$(dpkg-deb -f "$deb" Description)
want_description="team maintenance utility of the Stumpshire BBS door game
 The sysop's utility for the team files, CONFIG.PVL and SYSTEM.PVL of the
 Stumpshire one-day cricket door game: an 80x25 text screen for creating,
 showing, editing and resetting teams, and commands for scripts and cron."
[ "$description" = "$want_description" ] || { echo "Description:"; echo "$description"; exit 1; }

recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "bash-completion" ] || { echo "Recommends: $recommends"; exit 1; }

dpkg -x "$deb" "$work/root"
! readelf -S "$work/root/usr/bin/stumpmaint" | grep -q '\.comment' ||
  { echo "the binary keeps its .comment section"; exit 1; }
zcat "$work/root/usr/share/doc/stumpmaint/changelog.gz" | head -n 1 |
  grep -q "^stumpmaint ($version) " || { echo "the changelog is not of $version"; exit 1; }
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
