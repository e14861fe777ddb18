#!/usr/bin/env bash
# Checks that every C++ file in src/, tests/ and bench/ is formatted as
# .clang-format says: lists the files that are not and exits with 1, or
# says how many files it checked and exits with 0. Uses clang-format from
# the path (or $CLANG_FORMAT); the settings are written for version 14,
# whose output other versions may not reproduce. Installs nothing.
#   tests/check_format.sh            check
#   clang-format -i FILE...          format what it lists
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
command -v "$formatter" >/dev/null || { echo "check_format: no $formatter on the path" >&2; exit 2; }
version=$("$formatter" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
[ "$version" = 14 ] || echo "check_format: $formatter is version $version, the settings are for 14" >&2

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'bench/work/*' -print0 |
    sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "check_format: no C++ files found" >&2; exit 2; }

bad=()
for f in "${files[@]}"; do
  if ! "$formatter" --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ "${#bad[@]}" -gt 0 ]; then
  echo "not formatted as .clang-format says (${#bad[@]} of ${#files[@]} files):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
