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
mkdir -p "$work/rules" "$work/run" "$work/lint"
for d in examples/*/; do
  n=$(basename "$d")
  cp "$d/rules" "$work/rules/$n"
  { printf '\005'; cat "$d/rules"; printf '\000'; cat "$d/input"; } > "$work/run/$n"
  { printf '\000'; cat "$d/rules"; } > "$work/lint/$n"
done
build-fuzz/tests/fuzz/fuzz_ruleparser -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 \
  -artifact_prefix="$work/" "$work/rules" 2>&1 | tail -n 20
build-fuzz/tests/fuzz/fuzz_run -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 -timeout=10 \
  -artifact_prefix="$work/" "$work/run" 2>&1 | tail -n 20
build-fuzz/tests/fuzz/fuzz_lint -max_total_time="$seconds" -detect_leaks=0 -close_fd_mask=2 \
  -artifact_prefix="$work/" "$work/lint" 2>&1 | tail -n 20
