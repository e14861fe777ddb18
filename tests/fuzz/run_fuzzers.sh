#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 30),
# seeded from examples/. Any crash, sanitizer report or hang fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRI_BUILD_TESTS=OFF -DTAVRI_BUILD_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/rules" "$work/run" "$work/lint" "$work/trace"
for d in examples/*/; do
  n=$(basename "$d")
  cp "$d/rules" "$work/rules/$n"
  { printf '\005'; cat "$d/rules"; printf '\000'; cat "$d/input"; } > "$work/run/$n"
  { printf '\000'; cat "$d/rules"; } > "$work/lint/$n"
  # Traced with the statistics in JSON, the loop guard, a limit of 40 and
  # a window of 40; and untraced with the run guard, a limit of 320.
  { printf '\277\005'; cat "$d/rules"; printf '\000'; cat "$d/input"; } > "$work/trace/$n"
  { printf '\026\050'; cat "$d/rules"; printf '\000'; cat "$d/input"; } > "$work/trace/$n-cycle"
done
# Runs that loop after a few steps, for the loop guard: traced (exact) and
# untraced (the run guard and its search for the first repeat).
printf '\277\005("x" => "") ("a" => "b") ("b" => "a")\000xxxxa' > "$work/trace/loop"
printf '\026\050("x" => "") ("a" => "b") ("b" => "a")\000xxxxa' > "$work/trace/loop-cycle"
printf '\026\050("c" => "") ("ab" => "ba") ("ba" => "ab")\000ccccccab' > "$work/trace/swap-cycle"
build-fuzz/tests/fuzz/fuzz_ruleparser -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 \
  -artifact_prefix="$work/" "$work/rules" 2>&1 | tail -n 20
build-fuzz/tests/fuzz/fuzz_run -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 -timeout=10 \
  -artifact_prefix="$work/" "$work/run" 2>&1 | tail -n 20
build-fuzz/tests/fuzz/fuzz_lint -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 \
  -artifact_prefix="$work/" "$work/lint" 2>&1 | tail -n 20
build-fuzz/tests/fuzz/fuzz_trace -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 -timeout=10 \
  -artifact_prefix="$work/" "$work/trace" 2>&1 | tail -n 20
