#!/bin/sh
# scripts/play.sh as two terminals run it: a visit while another holds node
# 1 is node 2, in the drop file, on the command line and in the log; a node
# is free again once its holder has gone; the game is not thrown away while
# another node plays it. The script runs in a build tree of its own, which
# holds links to the programs under test.
#   play_test.sh SOURCE_DIR GRIMSTAY INITGS
set -eu
source=$1
root=$(cd "$(mktemp -d /tmp/grimstay-play.XXXXXX)" && pwd -P)
trap 'rm -rf "$root"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir "$root/door" "$root/init"
ln -s "$2" "$root/door/grimstay"
ln -s "$3" "$root/init/initgs"
# One visit: past the title, then back to the BBS.
visit() { printf '\r8' | GRIMSTAY_NAME="$1" sh "$source/scripts/play.sh" "$root" 2>&1; }

first=$(visit Alice)
case $first in
  *"A fresh game was set up"*"Node 1: Alice"*) ;;
  *) fail "the first visit: $first" ;;
esac

# Another visit holds node 1 as long as this shell holds its lock.
exec 9>>"$root/play-node1.lock"
flock -n 9 || fail "node 1 is still held after its visit ended"
second=$(visit "Big Bomber")
case $second in
  *"A fresh game was set up"*) fail "the game was set up again: $second" ;;
  *"Node 2: Big Bomber"*) ;;
  *) fail "the visit beside node 1: $second" ;;
esac
door="$root/play/door32-node2.sys"
[ "$(sed -n 11p "$door" | tr -d '\r')" = 2 ] || fail "node 2's drop file: $(cat "$door")"
[ "$(sed -n 7p "$door" | tr -d '\r')" = "Big Bomber" ] || fail "node 2's drop file: $(cat "$door")"
grep -q 'node=2 grimstay alias="Big Bomber" start' "$root/play/grimdir/grimstay.log" ||
  fail "the log: $(cat "$root/play/grimdir/grimstay.log")"

if fresh=$(printf '\r8' | GRIMSTAY_FRESH=1 sh "$source/scripts/play.sh" "$root" 2>&1); then
  fail "a fresh game was made while node 1 plays: $fresh"
fi
case $fresh in
  *"Node 1 plays this game now"*) ;;
  *) fail "GRIMSTAY_FRESH beside node 1: $fresh" ;;
esac
[ -f "$root/play/grimdir/players.gs" ] || fail "the game was thrown away while node 1 plays"

exec 9>&-
third=$(visit Carol)
case $third in
  *"Node 1: Carol"*) ;;
  *) fail "the visit after node 1 was let go: $third" ;;
esac
echo "nodes taken, kept and let go as they should"
