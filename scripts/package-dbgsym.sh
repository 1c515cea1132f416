#!/bin/sh
# scripts/package-dbgsym.sh PINFALL-DBGSYM.ddeb
#
# Finishes the debug symbols package as CPack leaves it: its md5sums name the files by their
# absolute path in the build tree (they must be relative to the root), and it has no
# /usr/share/doc entry: as in Debian's own symbol packages that is a link to the program's
# folder, whose copyright and changelog cover it.
set -eu
ddeb=${1:?usage: package-dbgsym.sh PINFALL-DBGSYM.ddeb}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinfall-dbgsym.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
dpkg-deb -R "$ddeb" "$tmp/root"
package=$(dpkg-deb -f "$ddeb" Package)
program=${package%-dbgsym}
(cd "$tmp/root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tmp/root/DEBIAN/md5sums"
mkdir -p "$tmp/root/usr/share/doc"
ln -sfn "$program" "$tmp/root/usr/share/doc/$package"
dpkg-deb --root-owner-group -Zxz -b "$tmp/root" "$ddeb" >/dev/null
