#!/usr/bin/env bash
# Runs every fuzz target of a build tree for a bounded time, starting from its
# seed corpus; new inputs go to a folder in the build tree, so the seeds in
# the source tree stay as they are. A crash,
# a sanitizer report, a leak or a hang (timeout) fails the run; the input is
# left in the target's folder under the build tree.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for target in fuzz_cli fuzz_writer fuzz_sampling fuzz_formula fuzz_fastroad fuzz_design fuzz_blocks \
    fuzz_table fuzz_roads; do
  work="$build/fuzz-runs/$target"
  bin="$(cd "$build" && pwd)/$target"
  mkdir -p "$work/corpus"
  dict=""
  [ -f "$here/$target.dict" ] && dict="-dict=$here/$target.dict"
  echo "== $target (${seconds}s)"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$bin" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 corpus \
        $dict "$here/corpus/$target" > log.txt 2>&1); then
    status=1
    tail -n 60 "$work/log.txt"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE' "$work/log.txt" || true
done
exit $status
