#!/usr/bin/env bash
# Lints the manual pages, builds the Debian package with `make package` and
# inspects it: what it holds (dpkg-deb -c) and its control fields
# (dpkg-deb -I). As root, also installs it with dpkg, sets up and visits a
# game from the installed copy, and removes it again.
#   tests/package_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v groff >/dev/null || need+=(groff-base)
command -v mandoc >/dev/null || need+=(mandoc)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

for page in man/*.6; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
  mandoc -T lint -W warning "$page" || fail "mandoc warns about $page"
done

version=$(sed -n 's/^project(grimstay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb="$build/grimstay_${version}_${arch}.deb"
rm -f "$deb"
make package BUILD="$build" >/dev/null
[ -f "$deb" ] || fail "make package made no $deb"

# The package holds exactly the programs, the texts and the pages, below /usr,
# owned by root, the programs executable.
expected="-rwxr-xr-x ./usr/bin/grimstay
-rwxr-xr-x ./usr/bin/grimstay-setup
-rwxr-xr-x ./usr/bin/initgs
-rw-r--r-- ./usr/share/grimstay/instruct.gs
-rw-r--r-- ./usr/share/grimstay/map1.gs
-rw-r--r-- ./usr/share/grimstay/map2.gs
-rw-r--r-- ./usr/share/grimstay/map3.gs
-rw-r--r-- ./usr/share/grimstay/map4.gs
-rw-r--r-- ./usr/share/man/man6/grimstay-setup.6
-rw-r--r-- ./usr/share/man/man6/grimstay.6
-rw-r--r-- ./usr/share/man/man6/initgs.6"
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
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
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

if [ "$(id -u)" != 0 ]; then
  echo "not root: the package was not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' grimstay 2>/dev/null | grep -q ' installed$'; then
  echo "grimstay is installed on this machine already: the package was not installed"
  exit 0
fi
work=$(cd "$(mktemp -d /tmp/grimstay-package.XXXXXX)" && pwd -P)
trap 'dpkg --purge grimstay >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
dpkg -i "$deb"
[ "$(/usr/bin/initgs --version)" = "initgs $version" ] || fail "the installed initgs gives no version"
[ "$(/usr/bin/grimstay --version)" = "grimstay $version" ] || fail "the installed grimstay gives no version"
sh tests/install_visit.sh /usr/bin /usr/share/grimstay "$work"
dpkg -r grimstay
for path in /usr/bin/grimstay /usr/bin/initgs /usr/bin/grimstay-setup /usr/share/grimstay \
  /usr/share/man/man6/grimstay.6 /usr/share/man/man6/initgs.6 /usr/share/man/man6/grimstay-setup.6; do
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
if dpkg-query -W -f='${Status}' grimstay 2>/dev/null | grep -q ' installed$'; then
  fail "grimstay is still installed after dpkg -r"
fi
echo "the package installs, plays and removes cleanly"
