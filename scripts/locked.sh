#!/bin/sh
# Runs a command under the exclusive lock on LOCKFILE, saying so when it has
# to wait for another holder first. Without flock(1) (util-linux, on every
# Debian) the command runs unlocked.
#   scripts/locked.sh LOCKFILE COMMAND [ARGUMENT...]
set -eu
lockfile=$1
shift
if ! command -v flock >/dev/null 2>&1; then exec "$@"; fi
exec 9>>"$lockfile"
if ! flock -n 9; then
  echo "Waiting for the build that runs in another terminal..."
  flock 9
fi
# This shell holds the lock until the command has ended; the command gets
# no copy of its descriptor, so that nothing it leaves running holds it on.
"$@" 9>&-
