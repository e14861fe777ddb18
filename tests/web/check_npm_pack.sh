#!/usr/bin/env bash
# The npm package as a user gets it: packed from the package folder,
# installed into an empty folder, and its three commands run through npx.
#   check_npm_pack.sh NPM_DIR EXAMPLES_DIR
set -euo pipefail
npmdir=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/tavri_npm.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$npmdir" && npm pack --silent --pack-destination "$work" >/dev/null)
tgz=$(ls "$work"/tavri-*.tgz)
mkdir "$work/user"
cd "$work/user"
npm init -y >/dev/null
npm install --silent --no-audit --no-fund "$tgz"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# tavri on an example gives its expected.
ex=$examples/binary-to-unary
npx --no-install tavri -i "$ex/input" -r "$ex/rules" -o out
cmp out "$ex/expected" || fail "npx tavri: output differs from $ex/expected"

# tavri-trace: the trace of a step and the result on standard output.
got=$(npx --no-install tavri-trace -t -w 10 -r "$ex/rules" -o - 2>trace)
[ "$got" = "||" ] || fail "npx tavri-trace: result '$got', expected '||'"
grep -qx 'step 4: rule at 10:1 (p2 "0" => "") pos 0: \[\]||' trace ||
  fail "npx tavri-trace: no last step in: $(cat trace)"

# tavri-lint: a warning, and its exit status 1.
printf '("a" => "b")\n("a" => "c")\n' > twice
status=0
npx --no-install tavri-lint --no-caret twice >lint || status=$?
[ "$status" -eq 1 ] || fail "npx tavri-lint: status $status, expected 1"
grep -qx 'twice:2:1: warning: rule can never apply: the rule at 1:1, tried before it, has the same left side' lint ||
  fail "npx tavri-lint: unexpected report: $(cat lint)"

# The package holds what its manifest names, nothing of the build.
tar -tzf "$tgz" | sort > contents
for f in package/package.json package/README.md package/LICENSE \
         package/bin/tavri.cjs package/bin/tavri-trace.cjs package/bin/tavri-lint.cjs \
         package/lib/node/tavri.cjs package/lib/node/tavri.wasm; do
  grep -qx "$f" contents || fail "package lacks $f"
done
if grep -q 'CMakeFiles\|\.o$' contents; then fail "package holds build files"; fi
echo "npm package: installed, tavri, tavri-trace and tavri-lint run"
