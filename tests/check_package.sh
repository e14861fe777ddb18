#!/usr/bin/env bash
# Builds the Debian package from a release build, checks its metadata and
# its contents, installs it with dpkg into a scratch root, runs every
# installed example with the installed binary, and removes it again.
# Needs dpkg-deb, dpkg and readelf; leaves build-package/ behind.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DTAVRI_BUILD_TESTS=OFF >/dev/null
cmake --build $build -j2 >/dev/null
rm -f $build/*.deb
(cd $build && cpack -G DEB >/dev/null)
deb=$(echo $build/tavri_*.deb)
[ -f "$deb" ] || { echo "no package built" >&2; exit 1; }
fail() { echo "package check: $*" >&2; exit 1; }

# The programs and the version, as CMake has them.
programs=$(sed -n 's/^programs=//p' $build/package-facts.txt | tr ';' ' ')
version=$(sed -n 's/^version=//p' $build/package-facts.txt)
[ -n "$programs" ] && [ -n "$version" ] || fail "cannot read TAVRI_PROGRAMS or the version"
arch=$(dpkg --print-architecture)

info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavri ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = interpreters ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
field Maintainer | grep -q '^.* <.*@.*>$' || fail "Maintainer: $(field Maintainer)"
# A summary line and an extended description.
[ "$(field Description | head -1)" = "interpreter for Markov algorithms" ] ||
  fail "Description: $(field Description | head -1)"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no extended description"
# Statically linked binaries need nothing.
for f in Depends Pre-Depends Recommends; do
  [ -z "$(field $f)" ] || fail "$f: $(field $f)"
done
echo "$info" | grep -q ' md5sums' || fail "no md5sums"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
want=(./usr/share/doc/tavri/README.md
      ./usr/share/doc/tavri/doc/behaviour.md
      ./usr/share/doc/tavri/doc/node.md
      ./usr/share/doc/tavri/copyright
      ./usr/share/vim/vimfiles/syntax/tavri.vim
      ./usr/share/vim/vimfiles/ftdetect/tavri.vim
      ./usr/share/vim/vimfiles/ftplugin/tavri.vim)
for p in $programs; do
  want+=(./usr/bin/$p ./usr/share/man/man1/$p.1.gz
         ./usr/share/bash-completion/completions/$p ./usr/share/zsh/site-functions/_$p)
done
for d in examples/*/; do
  for f in rules input expected; do want+=(./usr/share/doc/tavri/$d$f); done
  [ ! -f "$d/cases" ] || want+=(./usr/share/doc/tavri/${d}cases)
done
for f in "${want[@]}"; do
  grep -qxF "$f" <<<"$contents" || fail "missing $f"
done
# Nothing outside /usr, and every regular file is one of those above.
grep -v '^\./usr/' <<<"$contents" | grep -v '^\./$' && fail "files outside /usr"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}')
[ "$(wc -l <<<"$files")" -eq "${#want[@]}" ] || fail "unexpected files:
$(grep -vxF -f <(printf '%s\n' "${want[@]}") <<<"$files")"

# The licence, in the machine-readable form Debian reads.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tavri/copyright)
head -1 <<<"$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "copyright: not in the machine-readable format"
grep -qx 'Copyright: 2026 the tavri authors' <<<"$copyright" || fail "copyright: no Copyright line"
grep -qx 'License: Expat' <<<"$copyright" || fail "copyright: not under the Expat (MIT) licence"
diff <(sed -n '/^ Permission/,$p' <<<"$copyright" | sed 's/^ //; s/^\.$//') \
     <(sed -n '/^Permission/,$p' LICENSE) >/dev/null ||
  fail "copyright: the licence text differs from LICENSE"

# Into a scratch root with dpkg itself.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null -i "$deb" >/dev/null
[ "$(dpkg --root="$root" -s tavri | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "not installed in the scratch root"
for p in $programs; do
  bin=$root/usr/bin/$p
  readelf -l "$bin" | grep -q 'INTERP' && fail "$p is not linked statically"
  readelf -S -W "$bin" | grep -qE '\.symtab|\.debug_' && fail "$p is not stripped"
  zcat "$root/usr/share/man/man1/$p.1.gz" | groff -man -Tutf8 -ww >/dev/null 2>"$root/warnings"
  [ ! -s "$root/warnings" ] || fail "$p.1: $(cat "$root/warnings")"
done
# Every example, run from the installed documentation with the installed binary.
cnt=0
for d in "$root"/usr/share/doc/tavri/examples/*/; do
  "$root/usr/bin/tavri" -i "$d/input" -r "$d/rules" -o "$root/out"
  cmp -s "$root/out" "$d/expected" || fail "example $(basename "$d") gives $(cat "$root/out")"
  cnt=$((cnt + 1))
done
# And every example and cases file through the installed tavri-test.
"$root/usr/bin/tavri-test" "$root"/usr/share/doc/tavri/examples/*/ >/dev/null ||
  fail "tavri-test does not pass the installed examples"
dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null -r tavri >/dev/null
left=$(find "$root" -path "$root/usr/*" -type f | wc -l)
[ "$left" -eq 0 ] || fail "$left files left after removal"
echo "package $(basename "$deb"): metadata, ${#want[@]} files, $cnt examples run from a scratch root: passed"
