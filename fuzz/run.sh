#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, then runs each
# target for SECONDS (default 60) from its seed corpus in fuzz/corpus/.
# Inputs that find new paths are kept in the build folder, not in the
# repository. Fails on the first crash; its input is left in
# $FUZZ_BUILD/crashes/ (rerun it with the target binary and the file).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}

CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$build" -DGRIMSTAY_FUZZ=ON -DGRIMSTAY_TESTS=OFF -DGRIMSTAY_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The targets of this build: gsadmin's are there only where gsadmin is built.
mapfile -t targets <"$build/fuzz/targets"
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/%/_fuzzer}"

mkdir -p "$build/crashes" "$build/logs"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  log="$build/logs/$target.log"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crashes/$target-" "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target crashed; the input is in $build/crashes/" >&2
    exit 1
  fi
  grep -E "^Done [0-9]+ runs" "$log" || true
done
