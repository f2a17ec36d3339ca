#!/usr/bin/env bash
# Runs every benchmark binary of a build tree, one after the other, then the
# whole-process comparison of the generator with a numpy script.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 || status=1
done
echo "== whole process"
bash "$here/../bench/compare/compare.sh" "$build" || status=1
exit $status
