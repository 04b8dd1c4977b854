#!/bin/sh
# Plays the game locally: sets up a game in the build tree on the first run
# (or when GRIMSTAY_FRESH=1), writes a door information file for the local
# caller, and starts the door in this terminal.
#   GRIMSTAY_NAME   the caller's name (default: your login name)
#   GRIMSTAY_LEVEL  his security level (default: 10; 254 opens the operator keys)
#   GRIMSTAY_ANSI   1 for colours, 0 for plain text (default: 1)
#   GRIMSTAY_FRESH  1 to throw the old game away and start a new one
set -eu
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
game="$build/play"
name=${GRIMSTAY_NAME:-$(id -un 2>/dev/null || echo Caller)}
level=${GRIMSTAY_LEVEL:-10}
ansi=${GRIMSTAY_ANSI:-1}

if [ "${GRIMSTAY_FRESH:-0}" = 1 ]; then rm -rf "$game"; fi
if [ ! -f "$game/path.gs" ]; then
  mkdir -p "$game"
  cp "$source_dir"/data/instruct.gs "$source_dir"/data/map1.gs "$source_dir"/data/map2.gs \
     "$source_dir"/data/map3.gs "$source_dir"/data/map4.gs "$game"/
  (cd "$game" && printf 'y\r\r' | "$build/init/initgs" >/dev/null)
  echo "A fresh game was set up in $game"
fi

# A CHAIN.TXT-style door information file: line 2 the name, line 11 the
# security level, line 14 the ANSI flag.
door="$game/chain.txt"
: > "$door"
for line in $(seq 1 21); do
  case $line in
    2) text=$name ;;
    11) text=$level ;;
    14) text=$ansi ;;
    *) text=0 ;;
  esac
  printf '%s\r\n' "$text" >> "$door"
done

cd "$game"
exec "$build/game/grimstay" "$door"
