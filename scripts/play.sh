#!/bin/sh
# Plays the game locally: sets up a game in the build tree on the first run
# (or when GRIMSTAY_FRESH=1), writes a door information file for the local
# caller, and starts the door in this terminal. Started in several terminals
# at once, each visit is a node of its own on the one game, as on a BBS with
# several lines: the lowest node no other visit holds.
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
# flock(1), of util-linux, is on every Debian; without it each visit is node 1.
locks=yes
command -v flock >/dev/null 2>&1 || locks=no

# Node N is held by the lock on play-nodeN.lock in the build tree, taken on
# descriptor 9, which the door inherits and keeps for the whole visit: the
# node is free again when the door ends, however it ends.
node=1
if [ $locks = yes ]; then
  while :; do
    exec 9>>"$build/play-node$node.lock"
    if flock -n 9; then break; fi
    exec 9>&-
    node=$((node + 1))
    if [ $node -gt 99 ]; then
      echo "All 99 local nodes are taken" >&2
      exit 1
    fi
  done
fi

# Setting up (or throwing away) the game is one visit's at a time, under
# the lock on play-setup.lock, so that two first visits set up one game.
if [ $locks = yes ]; then
  exec 8>>"$build/play-setup.lock"
  flock 8
fi
if [ "${GRIMSTAY_FRESH:-0}" = 1 ]; then
  # Not while another node plays it.
  if [ $locks = yes ]; then
    for other in "$build"/play-node*.lock; do
      [ "$other" != "$build/play-node$node.lock" ] || continue
      if ! flock -n "$other" true; then
        taken=${other##*/play-node}
        echo "Node ${taken%.lock} plays this game now: it is not thrown away" >&2
        exit 1
      fi
    done
  fi
  rm -rf "$game"
fi
if [ ! -f "$game/path.gs" ]; then
  mkdir -p "$game"
  cp "$source_dir"/data/instruct.gs "$source_dir"/data/map1.gs "$source_dir"/data/map2.gs \
     "$source_dir"/data/map3.gs "$source_dir"/data/map4.gs "$game"/
  (cd "$game" && printf 'y\r\r' | "$build/init/initgs" >/dev/null)
  echo "A fresh game was set up in $game"
fi
if [ $locks = yes ]; then exec 8>&-; fi

# A DOOR32.SYS door information file of this node: line 1 comm type 0 (the
# door talks on standard input and output), line 7 the name, line 8 the
# security level, line 10 the emulation (0 plain, 1 ANSI), line 11 the node.
door="$game/door32-node$node.sys"
printf '%s\r\n' 0 0 0 "GRIMSTAY local" 0 "$name" "$name" "$level" 60 "$ansi" "$node" > "$door"

echo "Node $node: $name"
cd "$game"
exec "$build/door/grimstay" --dropfile=door32 --node="$node" "$door"
