#!/usr/bin/env bash
# Line coverage of the sources by the whole test suite (gcov):
#   tests/coverage.sh [DIR...]   (default: src/word)
# Prints each file's covered lines and the lines no test runs.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=${*:-src/word}
cmake -S . -B build-cov -DTAVRI_COVERAGE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-cov -j2 >/dev/null
find build-cov -name '*.gcda' -delete
ctest --test-dir build-cov -j2 >/dev/null || { echo "tests failed"; exit 1; }
objdir=build-cov/CMakeFiles/tavri_core.dir
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for d in $dirs; do
  for src in "$d"/*.cpp; do
    (cd "$out" && gcov -o "$OLDPWD/$objdir/$src.o" "$OLDPWD/$src" >/dev/null 2>&1) || true
  done
done
total=0; covered=0
for f in "$out"/*.gcov; do
  name=$(sed -n 's/^ *-: *0:Source://p' "$f")
  case " $dirs " in *" $(dirname "${name#$PWD/}") "*) ;; *) continue ;; esac
  lines=$(grep -cE '^ *([0-9]+\*?|#####):' "$f" || true)
  missed=$(grep -cE '^ *#####:' "$f" || true)
  total=$((total + lines)); covered=$((covered + lines - missed))
  printf '%-32s %5d of %5d lines\n' "${name#$PWD/}" $((lines - missed)) "$lines"
  grep -E '^ *#####:' "$f" | sed 's/^ *#####: *\([0-9]*\):/    line \1:/' || true
done
printf 'total %d of %d lines (%.1f%%)\n' "$covered" "$total" "$(echo "100*$covered/$total" | bc -l)"
