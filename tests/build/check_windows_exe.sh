#!/usr/bin/env bash
# The cross-built brevolin-cli.exe goes out stripped: no symbol table and no
# debug sections. Skipped when the Windows build has not been made.
# Usage: check_windows_exe.sh EXE
set -uo pipefail
exe=$1
[ -f "$exe" ] || { echo "SKIP: $exe has not been built (make windows)"; exit 77; }
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "SKIP: no $objdump"; exit 77; }
sections=$("$objdump" -h "$exe") || exit 1
if grep -Eq ' \.debug_| \.symtab' <<<"$sections"; then
  echo "FAIL: $exe has debug sections:" >&2
  grep -E ' \.debug_' <<<"$sections" | head -3 >&2
  exit 1
fi
if "$objdump" -t "$exe" | grep -q '^\[ *[0-9]'; then
  echo "FAIL: $exe has a symbol table" >&2
  exit 1
fi
echo "$exe is stripped ($(stat -c %s "$exe") bytes)"
