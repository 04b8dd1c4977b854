#!/usr/bin/env bash
# Lints the manual pages, builds the Debian package with `make package` and
# inspects it: what it holds (dpkg-deb -c), its control fields (dpkg-deb -I),
# its copyright file, changelog and compressed pages, and what lintian says
# of it (no error, no warning). As root, also installs it with dpkg, sets up
# and visits a game from the installed copy, and removes it again.
# With ARCH (arm64 or armhf) it checks the cross-built package of that
# architecture (make package ARCH=...) as far as this machine can: all but
# the installation, and that the programs are built for that machine.
#   tests/package_check.sh [BUILD_DIR [ARCH]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cross=${2:-}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

sh scripts/needs.sh package

for page in man/*.6 man/*.8; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
  mandoc -T lint -W warning "$page" || fail "mandoc warns about $page"
done

version=$(sed -n 's/^project(grimstay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=${cross:-$(dpkg --print-architecture)}
rm -f "$build"/grimstay_*.deb
make package BUILD="$build" ${cross:+ARCH="$cross"} >/dev/null
# The package's version is the upstream one and the package's own revision.
shopt -s nullglob
debs=("$build"/grimstay_"$version"-*_"$arch".deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "make package made no single grimstay_${version}-N_$arch.deb: ${debs[*]}"
deb=${debs[0]}
debversion=${deb##*/grimstay_}
debversion=${debversion%_"$arch".deb}
[[ "$debversion" =~ ^[0-9.]+-[1-9][0-9]*$ && "${debversion%-*}" = "$version" ]] ||
  fail "the package's version is $debversion"

# The package holds exactly the programs, the texts, the compressed pages and
# the files Debian asks of every package, below /usr, owned by root, the
# programs executable. A game's programs go to /usr/games, the operator's
# tool to /usr/sbin.
expected="-rwxr-xr-x ./usr/games/grimstay
-rwxr-xr-x ./usr/games/grimstay-setup
-rwxr-xr-x ./usr/games/initgs
-rwxr-xr-x ./usr/sbin/gsadmin
-rw-r--r-- ./usr/share/doc/grimstay/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/grimstay/copyright
-rw-r--r-- ./usr/share/grimstay/instruct.gs
-rw-r--r-- ./usr/share/grimstay/map1.gs
-rw-r--r-- ./usr/share/grimstay/map2.gs
-rw-r--r-- ./usr/share/grimstay/map3.gs
-rw-r--r-- ./usr/share/grimstay/map4.gs
-rw-r--r-- ./usr/share/lintian/overrides/grimstay
-rw-r--r-- ./usr/share/man/man6/grimstay-setup.6.gz
-rw-r--r-- ./usr/share/man/man6/grimstay.6.gz
-rw-r--r-- ./usr/share/man/man6/initgs.6.gz
-rw-r--r-- ./usr/share/man/man8/gsadmin.8.gz"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | LC_ALL=C sort -k2)
[ "$actual" = "$expected" ] || fail "the package holds:
$actual"
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners"
outside=$(dpkg-deb -c "$deb" | awk '$6 != "./" && $6 !~ /^\.\/usr\// { print $6 }')
[ -z "$outside" ] || fail "files outside /usr: $outside"

dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = grimstay ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$debversion" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "multi-player assassination game, run as a BBS door" ] ||
  fail "Description: $description"
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "the description has no long part"
# Depends only on the C and C++ runtimes, libc6 among them.
names=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | LC_ALL=C sort)
grep -qx libc6 <<<"$names" || fail "Depends lacks libc6: $(field Depends)"
others=$(grep -vx -e libc6 -e libgcc-s1 -e 'libstdc++6' <<<"$names" || true)
[ -z "$others" ] || fail "Depends names more than the runtimes: $(field Depends)"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
doc="$unpacked/usr/share/doc/grimstay"

# gzip -9n: the maximum compression flag (byte 8 is 2), and neither the
# file's name (flag 8 of byte 3) nor a time stamp (bytes 4 to 7) inside.
checkgzip() {
  gzip -t "$1" || fail "$1 is no whole gzip file"
  local header
  header=$(od -An -tu1 -N9 "$1" | tr -s ' ' | sed 's/^ //')
  read -r -a bytes <<<"$header"
  [ "${bytes[0]} ${bytes[1]} ${bytes[2]}" = "31 139 8" ] || fail "$1 is not deflated by gzip: $header"
  [ $((bytes[3] & 8)) -eq 0 ] || fail "$1 holds the file's name (not gzip -n)"
  [ "${bytes[4]}${bytes[5]}${bytes[6]}${bytes[7]}" = 0000 ] || fail "$1 holds a time stamp (not gzip -n)"
  [ "${bytes[8]}" = 2 ] || fail "$1 is not compressed with gzip -9"
}

# The manual pages are the source tree's, compressed.
for page in man/*.6 man/*.8; do
  packed="$unpacked/usr/share/man/man${page##*.}/$(basename "$page").gz"
  checkgzip "$packed"
  gzip -dc "$packed" | cmp - "$page" || fail "$packed is not $page"
done

# The copyright file is machine-readable (copyright-format 1.0) and carries
# LICENSE: its holder, and its text after the copyright line.
copyright="$doc/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in copyright-format 1.0: $(head -n 1 "$copyright")"
holder=$(sed -n 's/^Copyright (c) //p' LICENSE)
[ -n "$holder" ] || fail "LICENSE names no holder"
grep -qx "Files: \*" "$copyright" || fail "the copyright file covers no files"
grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file does not name $holder"
grep -qx "License: Expat" "$copyright" || fail "the copyright file does not name the Expat (MIT) licence"
# Every line of the text indented by one blank, an empty one written " .".
licence=$(sed -n '/^Copyright (c) /,$p' LICENSE | tail -n +3 | sed 's/^$/./; s/^/ /')
carried=$(sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed '1d; /^$/d')
[ "$carried" = "$licence" ] || fail "the copyright file's licence text is not LICENSE's:
$carried"

# The changelog is compressed as the pages are, parses as a Debian changelog
# and names the package's version and maintainer.
checkgzip "$doc/changelog.Debian.gz"
gzip -dc "$doc/changelog.Debian.gz" >"$unpacked/changelog"
entry() { dpkg-parsechangelog -l "$unpacked/changelog" -S "$1"; }
[ "$(entry Source)" = grimstay ] || fail "the changelog is of $(entry Source)"
[ "$(entry Version)" = "$debversion" ] || fail "the changelog's version is $(entry Version), the package's $debversion"
[ "$(entry Maintainer)" = "$(field Maintainer)" ] || fail "the changelog is signed by $(entry Maintainer)"
date -d "$(entry Date)" >/dev/null || fail "the changelog's date $(entry Date) is not a date"

# lintian, installed by needs.sh, finds no error and no warning; its notes
# (I:) and the overrides the package explains are shown but let pass.
# Its complaints go to standard error (run as root, it warns of that).
if ! report=$(lintian --fail-on error,warning "$deb" 2>"$unpacked/lintian.err"); then
  fail "lintian: $report $(cat "$unpacked/lintian.err")"
fi
if grep -E '^[EW]: ' <<<"$report"; then fail "lintian finds errors or warnings"; fi
echo "lintian: no error, no warning${report:+; }$report"

# The programs are executables of the package's architecture.
case $arch in
  amd64) machine="Advanced Micro Devices X86-64" class=ELF64 ;;
  arm64) machine=AArch64 class=ELF64 ;;
  armhf) machine=ARM class=ELF32 ;;
  *) machine="" ;;
esac
if [ -n "$machine" ]; then
  for program in usr/games/grimstay usr/games/initgs usr/sbin/gsadmin; do
    header=$(readelf -h "$unpacked/$program")
    if ! grep -qE "^ *Machine: +$machine\$" <<<"$header" || ! grep -qE "^ *Class: +$class\$" <<<"$header"; then
      fail "$program is not a $class $machine program: $header"
    fi
  done
  # armhf is the hard-float ABI.
  if [ "$arch" = armhf ]; then
    readelf -h "$unpacked/usr/games/grimstay" | grep -q 'hard-float ABI' || fail "grimstay is not hard-float"
  fi
fi

if [ -n "$cross" ]; then
  echo "a package for $arch: it was not installed on this machine"
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "not root: the package was not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' grimstay 2>/dev/null | grep -q ' installed$'; then
  echo "grimstay is installed on this machine already: the package was not installed"
  exit 0
fi
work=$(cd "$(mktemp -d /tmp/grimstay-package.XXXXXX)" && pwd -P)
trap 'dpkg --purge grimstay >/dev/null 2>&1 || true; rm -rf "$work" "$unpacked"' EXIT
dpkg -i "$deb"
[ "$(/usr/games/initgs --version)" = "initgs $version" ] || fail "the installed initgs gives no version"
[ "$(/usr/games/grimstay --version)" = "grimstay $version" ] || fail "the installed grimstay gives no version"
[ "$(/usr/sbin/gsadmin --version)" = "gsadmin $version" ] || fail "the installed gsadmin gives no version"
sh tests/install_visit.sh /usr/games /usr/share/grimstay "$work" /usr/sbin
dpkg -r grimstay
for path in /usr/games/grimstay /usr/games/initgs /usr/games/grimstay-setup /usr/sbin/gsadmin /usr/share/grimstay \
  /usr/share/doc/grimstay /usr/share/lintian/overrides/grimstay /usr/share/man/man6/grimstay.6.gz \
  /usr/share/man/man6/initgs.6.gz /usr/share/man/man6/grimstay-setup.6.gz /usr/share/man/man8/gsadmin.8.gz; do
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
if dpkg-query -W -f='${Status}' grimstay 2>/dev/null | grep -q ' installed$'; then
  fail "grimstay is still installed after dpkg -r"
fi
echo "the package installs, plays and removes cleanly"
