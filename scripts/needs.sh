#!/bin/sh
# Makes sure that the Debian packages a task needs are on this machine.
#   scripts/needs.sh TASK...
# TASK is one or more of:
#   play     build and play the game: CMake, make and a C++20 compiler
#   install  also build gsadmin and install everything (make install)
#   test     also build and run every test (make test)
#   package  also build and check the Debian package (tests/package_check.sh)
#   ci       also what .ci/run builds besides: the benchmarks, clang, libFuzzer
#   cross    the builds for Linux on ARM (make ... ARCH=arm64 or armhf): the
#            cross compilers, GoogleTest's sources, qemu-user for the tests
#   windows  the programs for Windows and their tests under Wine (make windows,
#            make windows-test): MinGW-w64, Wine, GoogleTest's sources, zip
# What is missing is installed with apt-get when this runs as root (as CI
# does), without a question. Anyone else is shown the one command that
# installs it, and the script fails, so that nothing is built half-way.
# Prints nothing when everything is there.
set -eu

if [ $# -eq 0 ]; then
  echo "usage: scripts/needs.sh play|install|test|package|ci|cross|windows..." >&2
  exit 2
fi
for task in "$@"; do
  case $task in
    play | install | test | package | ci | cross | windows) ;;
    *)
      echo "needs.sh: unknown task '$task' (play, install, test, package, ci, cross or windows)" >&2
      exit 2
      ;;
  esac
done

# need TASK PACKAGE KIND WHAT: PACKAGE is needed for TASK, and it counts as
# there when WHAT is found. KIND says what WHAT is:
#   program  a command on PATH
#   header   a header below /usr/include or /usr/local/include
#   file     a path, which may hold a * pattern
# A package named twice is asked for once.
need() {
  intask=no
  for task in $tasks; do
    if [ "$task" = "$1" ]; then intask=yes; fi
  done
  [ $intask = yes ] || return 0
  case $3 in
    program)
      if command -v "$4" >/dev/null 2>&1; then return 0; fi
      ;;
    header)
      if [ -f "/usr/include/$4" ] || [ -f "/usr/local/include/$4" ]; then return 0; fi
      ;;
    file)
      for path in $4; do
        if [ -e "$path" ]; then return 0; fi
      done
      ;;
  esac
  case " $missing " in
    *" $2 "*) ;;
    *) missing="${missing:+$missing }$2" ;;
  esac
}

# Installing, testing and packaging build the game first.
tasks=""
for task in "$@"; do
  case $task in
    install | test | package) tasks="$tasks play $task" ;;
    *) tasks="$tasks $task" ;;
  esac
done

# Sets missing to the packages that are not there. To add a package: one
# line, with the task that needs it and how to see that it is there.
findmissing() {
  missing=""
  need play cmake program cmake
  need play make program make
  need play g++ program "${cxx%% *}"
  need test libgtest-dev header gtest/gtest.h
  need test libcli11-dev header CLI/CLI.hpp
  need test nlohmann-json3-dev header nlohmann/json.hpp
  # gsadmin, which make install and the package hold, is built with them.
  need install libcli11-dev header CLI/CLI.hpp
  need install nlohmann-json3-dev header nlohmann/json.hpp
  need package libcli11-dev header CLI/CLI.hpp
  need package nlohmann-json3-dev header nlohmann/json.hpp
  need test librapidcheck-dev header rapidcheck.h
  need package dpkg-dev program dpkg-shlibdeps
  need package groff-base program groff
  need package mandoc program mandoc
  need package lintian program lintian
  need ci libbenchmark-dev header benchmark/benchmark.h
  need ci clang program clang++
  need ci libclang-rt-dev file "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a"
  need cross g++-aarch64-linux-gnu program aarch64-linux-gnu-g++
  need cross g++-arm-linux-gnueabihf program arm-linux-gnueabihf-g++
  need cross googletest file /usr/src/googletest/CMakeLists.txt
  need cross qemu-user-static program qemu-aarch64-static
  need cross qemu-user-static program qemu-arm-static
  need windows cmake program cmake
  need windows make program make
  need windows g++-mingw-w64-x86-64-posix program x86_64-w64-mingw32-g++-posix
  need windows gcc-mingw-w64-x86-64-posix program x86_64-w64-mingw32-gcc-posix
  need windows wine64 file /usr/lib/wine/wine64
  need windows wine program wine
  need windows googletest file /usr/src/googletest/CMakeLists.txt
  need windows libcli11-dev header CLI/CLI.hpp
  need windows nlohmann-json3-dev header nlohmann/json.hpp
  need windows zip program zip
  need windows mandoc program mandoc
  need windows bsdextrautils program col
}

# The compiler CMake will use: CXX's command, or the system's c++.
cxx=${CXX:-c++}
findmissing
[ -n "$missing" ] || exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "This needs the Debian packages $missing (or their like): install them with this system's package manager." >&2
  exit 1
fi
if [ "$(id -u)" != 0 ]; then
  echo "This needs the Debian packages $missing. Install them with:" >&2
  echo "  sudo apt-get install $missing" >&2
  exit 1
fi
echo "Installing $missing"
# apt-get's chatter goes to a log, shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# shellcheck disable=SC2086 # one word per package
if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing; } </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "needs.sh: apt-get could not install $missing" >&2
  exit 1
fi
# What is still not there would fail the build later, and less clearly.
wanted=$missing
findmissing
if [ -n "$missing" ]; then
  echo "needs.sh: after installing $wanted, still missing: $missing" >&2
  exit 1
fi
