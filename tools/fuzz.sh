#!/bin/sh
# Fuzzes every check of tests/fuzz/FuzzChecks.h for a bounded time with
# libFuzzer, in a clang build with the address and undefined-behaviour
# sanitizers: FUZZ_SECONDS each (60 by default), one target after another.
# Each corpus starts from tests/fixtures/fuzz/<target> and grows in the build
# folder. A failing input is kept as build-fuzz/crashes/<target>-...; once its
# fault is fixed, copy it into tests/fixtures/fuzz/<target>, where the
# ordinary tests replay it (FuzzCorpusTest).
set -e
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
CXX=clang++ cmake -S . -B "$build" -G Ninja -DTEKPAL_SANITIZE=ON -DTEKPAL_FUZZ=ON >/dev/null
cmake --build "$build" --target tekpal_fuzz
mkdir -p "$build/crashes"
failed=""
for seeds in tests/fixtures/fuzz/*/; do
  target=$(basename "$seeds")
  mkdir -p "$build/corpus/$target"
  log="$build/fuzz-$target.log"
  if TEKPAL_FUZZ_TARGET="$target" "$build/tests/fuzz/tekpal_fuzz" -max_total_time="$seconds" -max_len=1024 \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
      "$build/corpus/$target" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "$target: $seconds s, $runs runs ($speed/s), no failure"
  else
    echo "$target: FAILED (log: $log)"
    grep -E '^(==|[a-z_]+: |SUMMARY|artifact_prefix|Test unit written)' "$log" | head -20
    failed="$failed $target"
  fi
done
[ -z "$failed" ] || { echo "fuzzing failed:$failed"; exit 1; }
