#!/usr/bin/env bash
# Builds the .deb from the build tree into a scratch folder (as `make package`
# does into build/package) and runs lintian --pedantic on it: no error and no
# warning may remain. Also checks what Debian asks of the contents.
# Usage: check_package.sh BUILD_DIR
set -uo pipefail
build=$1
# The package is made from the shipped build; a sanitized tree (make test-asan)
# is never packaged, and its programs are neither fortified nor static.
grep -q -- '-fsanitize' "$build/CMakeCache.txt" 2>/dev/null &&
  { echo "SKIP: a sanitizer build is not what the package ships"; exit 77; }
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
command -v dpkg-shlibdeps >/dev/null || { echo "SKIP: dpkg-dev is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$out"/*.deb)

# lintian: tags of every level are shown; errors and warnings fail the test.
lintian --pedantic --display-info --color never "$deb" >"$out/lintian.txt" 2>&1
cat "$out/lintian.txt"
if grep -E '^(E|W): ' "$out/lintian.txt" >/dev/null; then
  fail "lintian reports errors or warnings"
fi

# What lintian would also say, checked by name so that a change is clear.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./usr/share/doc/brevolin/copyright ./usr/share/doc/brevolin/changelog.gz \
  ./usr/share/doc/brevolin/README.md.gz ./usr/share/doc/brevolin/example.brevolin \
  ./usr/share/man/man1/brevolin-cli.1.gz ./usr/share/zsh/vendor-completions/_brevolin-cli \
  ./usr/share/fish/vendor_completions.d/brevolin-cli.fish; do
  grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done
root=$out/root
dpkg-deb -x "$deb" "$root"
fortified=0
for program in usr/bin/brevolin usr/bin/brevolin-cli usr/libexec/brevolin/brevolin-png-render; do
  [ -e "$root/$program" ] || continue
  headers=$(readelf -W -S -d "$root/$program")
  symbols=$(readelf -W --dyn-syms "$root/$program")
  grep -q ' \.comment ' <<<"$headers" && fail "$program has a .comment section"
  grep -Eq 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$headers" || fail "$program is not bound at start (-z now)"
  grep -q '_chk@' <<<"$symbols" && fortified=$((fortified + 1))
done
# Built with _FORTIFY_SOURCE: the C library's checked calls are used (a
# program whose calls the compiler cannot size, such as the editor's, has none).
[ "$fortified" -gt 0 ] || fail "no program calls a fortified function"

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "the package is lintian-clean"
