#!/usr/bin/env bash
# Whole processes side by side: brevolin-cli against a numpy script writing
# the same 1,048,576-point, four-slot, stretched CSV table, and a 256-point
# table against a C++ program that does nothing. Prints each one's best wall
# time (and CPU time: on a busy machine the wall time mostly measures the
# neighbours), its peak memory and the ratios.
set -euo pipefail
build=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
cli="$build/brevolin-cli"
noop="$build/noop_program"
python=/usr/bin/python3
runs=${COMPARE_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for f in "$cli" "$noop"; do
  [ -x "$f" ] || { echo "compare: $f is missing (make bench builds it)"; exit 1; }
done
if ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "compare: numpy is missing for $python (scripts/setup.sh installs python3-numpy)"
  exit 1
fi

# best_of N command...: prints "wall_seconds cpu_seconds peak_kb" of the run
# with the smallest wall time.
best_of() {
  local n=$1; shift
  local best=""
  for _ in $(seq "$n"); do
    local line
    /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >/dev/null 2>&1
    line=$(tail -n 1 "$work/time")
    local wall user sys kb
    read -r wall user sys kb <<<"$line"
    local cpu
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "$best" ] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best="$wall $cpu $kb"
    fi
  done
  echo "$best"
}

# mean_ms N command...: mean wall time of one run in milliseconds.
mean_ms() {
  local n=$1; shift
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$n"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v n="$n" 'BEGIN { printf "%.2f", (e - s) / n / 1e6 }'
}

points=1048576
waves=(--wave 22,phases=3 --wave 25,phases=5,shift=40,noise=30 --wave 40,invert --wave 41,start=30)
read -r cw cc ck <<<"$(best_of "$runs" "$cli" --points $points "${waves[@]}" --min -32768 --max 32768 \
  --stretch --format csv --seed 3 -o "$work/cli.csv")"
read -r nw nc nk <<<"$(best_of "$runs" "$python" "$here/numpy_table.py" $points "$work/numpy.csv")"
echo "1,048,576 points, four slots, stretched CSV (best of $runs):"
printf '  brevolin-cli   %6.2f s wall  %6.2f s cpu  %7.1f MB peak\n' "$cw" "$cc" "$(awk -v k="$ck" 'BEGIN{print k/1024}')"
printf '  numpy script   %6.2f s wall  %6.2f s cpu  %7.1f MB peak\n' "$nw" "$nc" "$(awk -v k="$nk" 'BEGIN{print k/1024}')"
awk -v a="$cw" -v b="$nw" -v c="$cc" -v d="$nc" -v k="$ck" 'BEGIN {
  printf "  ratio cli/numpy: wall %.2f, cpu %.2f (goal at most 0.30); peak %.1f MB (goal at most 48)\n",
    a / b, (d > 0 ? c / d : 0), k / 1024 }'

small=$(mean_ms 30 "$cli" --points 256 -o "$work/small.txt")
floor=$(mean_ms 30 "$noop")
echo "256 points, whole process (mean of 30):"
awk -v a="$small" -v b="$floor" 'BEGIN {
  printf "  brevolin-cli %.2f ms, empty C++ program %.2f ms: ratio %.2f (goal at most 2)\n", a, b, a / b }'
