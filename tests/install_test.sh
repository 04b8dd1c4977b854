#!/bin/sh
# Installs the build into a temporary DESTDIR and checks the installed tree;
# then sets up a game from that installed copy and visits it once
# (install_visit.sh).
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -eu
cmake=$1 build=$2 source=$3 version=$4

# initgs refuses a data directory longer than the door can read, so the
# games are set up below a short path.
root=$(cd "$(mktemp -d /tmp/grimstay-install.XXXXXX)" && pwd -P)
trap 'rm -rf "$root"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$root/stage" "$cmake" --install "$build" --prefix /usr/local >/dev/null
prefix="$root/stage/usr/local"
texts="$prefix/share/grimstay"

# The installed tree holds exactly these files, all below the prefix.
expected="./usr/local/bin/grimstay
./usr/local/bin/grimstay-setup
./usr/local/bin/initgs
./usr/local/sbin/gsadmin
./usr/local/share/grimstay/instruct.gs
./usr/local/share/grimstay/map1.gs
./usr/local/share/grimstay/map2.gs
./usr/local/share/grimstay/map3.gs
./usr/local/share/grimstay/map4.gs
./usr/local/share/man/man6/grimstay-setup.6
./usr/local/share/man/man6/grimstay.6
./usr/local/share/man/man6/initgs.6
./usr/local/share/man/man8/gsadmin.8"
actual=$(cd "$root/stage" && find . ! -type d | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"

for program in bin/grimstay bin/initgs bin/grimstay-setup sbin/gsadmin; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for text in instruct.gs map1.gs map2.gs map3.gs map4.gs; do
  cmp "$source/data/$text" "$texts/$text" || fail "$text differs from data/$text"
done
for page in man6/grimstay.6 man6/initgs.6 man6/grimstay-setup.6 man8/gsadmin.8; do
  cmp "$source/man/${page#*/}" "$prefix/share/man/$page" || fail "$page differs from man/${page#*/}"
done

for program in bin/grimstay bin/initgs sbin/gsadmin; do
  "$prefix/$program" --version >"$root/version.out" </dev/null || fail "$program --version failed"
  printf '%s %s\n' "${program#*/}" "$version" | cmp - "$root/version.out" || fail "$program --version printed: $(cat "$root/version.out")"
done

sh "$(dirname "$0")/install_visit.sh" "$prefix/bin" "$texts" "$root" "$prefix/sbin"
echo "installed tree, set-up and visit all right"
