#!/usr/bin/env bash
# same_tables.sh X87_DUMP OTHER_DUMP RUNNER...: the other machine's build
# (run by RUNNER, e.g. qemu) must give every table of the design table as
# the x87 build does, or refuse it; exits 77 when it has not been built.
set -euo pipefail
x87=$1 other=$2
shift 2
[[ -f $other ]] || { echo "no build at $other: skipped"; exit 77; }
command -v "$1" >/dev/null || { echo "no $1: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$x87" >"$work/x87"
"$@" "$other" >"$work/other"
[[ $(wc -l <"$work/x87") == $(wc -l <"$work/other") ]] || { echo "line counts differ"; exit 1; }
refused=$(grep -c ' refused: ' "$work/other" || true)
# A refusal on the other side stands for nothing; every other line must match.
if ! paste -d '\n' "$work/x87" "$work/other" | awk '
    NR % 2 == 1 { want = $0; next }
    $0 ~ / refused: / { next }
    $0 != want { print "x87:   " want; print "other: " $0; bad = 1 }
    END { exit bad }'; then
  echo "tables differ"
  exit 1
fi
echo "$(wc -l <"$work/x87") lines the same, $refused refused"
