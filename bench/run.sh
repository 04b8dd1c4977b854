#!/bin/sh
# Runs the benchmarks of a release build (`make bench` gives its folder) and
# prints the table. Extra arguments go to grimstay_bench, for example
#   sh bench/run.sh build-release --visits=11 --cycles=20000 --idle=2
# strace counts the write system calls; it is installed when missing and
# possible, and the count is left out (n/a) when it cannot be had.
set -eu
build=${1:-build-release}
[ $# -gt 0 ] && shift
if ! command -v strace >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing strace to count write system calls" >&2
  apt-get install -y strace >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 && apt-get install -y strace >/dev/null 2>&1; } ||
    echo "strace could not be installed; write calls are not counted" >&2
fi
exec "$build/bench/grimstay_bench" --strace="$(command -v strace || true)" "$@"
