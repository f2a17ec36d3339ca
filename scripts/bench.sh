#!/usr/bin/env bash
# Runs every benchmark binary of a build tree, one after the other.
set -euo pipefail
build=${1:-build-bench}
status=0
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 || status=1
done
exit $status
