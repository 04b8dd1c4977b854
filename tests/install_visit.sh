#!/bin/sh
# Sets up a game from an installed copy of GRIMSTAY as the README tells an
# operator (the three commands, and once more with grimstay-setup), then
# visits it once through a pipe; with ADMINDIR, the installed gsadmin there
# then lists, checks and ranks the game.
#   install_visit.sh BINDIR TEXTSDIR WORKDIR [ADMINDIR]
# WORKDIR must be short: initgs refuses a data directory the door cannot read.
set -eu
bin=$1 texts=$2 root=$3 admin=${4:-}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Checks that DIR holds a fresh game: path.gs names DIR/grimdir (no line end),
# which holds the texts and the fresh data files.
checkgame() {
  printf '%s' "$1/grimdir" | cmp - "$1/path.gs" || fail "$1/path.gs does not name $1/grimdir"
  for text in instruct.gs map1.gs map2.gs map3.gs map4.gs; do
    [ -f "$1/grimdir/$text" ] || fail "$text was not moved into $1/grimdir"
    [ ! -e "$1/$text" ] || fail "$text was left in $1"
  done
  [ "$(wc -c <"$1/grimdir/players.gs")" -eq 4141 ] || fail "$1/grimdir/players.gs is not 41 records"
  [ "$(wc -c <"$1/grimdir/objects.gs")" -eq 7562 ] || fail "$1/grimdir/objects.gs is not 199 records"
}

# The operator's three commands, as the README gives them; the answers to
# initgs are y and a key for its closing "Hit return>>>".
game="$root/game"
mkdir -p "$game"
cp "$texts"/*.gs "$game"
(cd "$game" && printf 'y\r' | "$bin/initgs") >"$root/initgs.out" || fail "initgs failed"
grep -q "program initialized" "$root/initgs.out" || fail "initgs did not finish: $(cat "$root/initgs.out")"
checkgame "$game"

# The same with the set-up helper, which makes the directory itself.
printf 'y\r' | "$bin/grimstay-setup" "$root/game2" >"$root/setup.out" || fail "grimstay-setup failed"
checkgame "$root/game2"
if "$bin/grimstay-setup" 2>"$root/usage.out"; then fail "grimstay-setup ran without a directory"; fi
grep -q "usage: grimstay-setup DIR" "$root/usage.out" || fail "grimstay-setup without a directory gave no usage"

# One visit as Big Bomber, a built-in player: a CHAIN.TXT-style file (line 2
# the name, line 11 the level, line 14 no ANSI), Enter at the title, 8 at
# the main menu.
chain="$root/chain.txt"
: >"$chain"
for line in $(seq 1 21); do
  case $line in
    2) text="Big Bomber" ;;
    11) text=10 ;;
    *) text=0 ;;
  esac
  printf '%s\r\n' "$text" >>"$chain"
done
(cd "$game" && printf '\r8' | "$bin/grimstay" "$chain") >"$root/visit.out" || fail "the visit ended with status $?"
grep -q "Welcome, Big Bomber, to" "$root/visit.out" || fail "the title did not greet Big Bomber"
grep -q "Thanks for Playing" "$root/visit.out" || fail "the visit did not end with the farewell"
[ -f "$game/grimdir/squel.gs" ] || fail "the visit wrote no squel.gs"
# The farewell saved the daily grant: slot 0's moves (bytes 12 and 13) are 50.
moves=$(od -An -tu2 --endian=little -j12 -N2 "$game/grimdir/players.gs" | tr -d ' ')
[ "$moves" = 50 ] || fail "Big Bomber has $moves moves after the visit, not 50"

[ -n "$admin" ] || exit 0
"$admin/gsadmin" --dir "$game" list >"$root/list.out" || fail "gsadmin list failed"
grep -q "^   0  Big Bomber  " "$root/list.out" || fail "gsadmin list does not show Big Bomber: $(cat "$root/list.out")"
"$admin/gsadmin" --dir "$game" check >"$root/check.out" || fail "gsadmin check finds problems: $(cat "$root/check.out")"
(cd "$game" && "$admin/gsadmin" scores --output "$root/scores.txt") || fail "gsadmin scores failed"
grep -q "Big Bomber" "$root/scores.txt" || fail "the bulletin does not rank Big Bomber"
