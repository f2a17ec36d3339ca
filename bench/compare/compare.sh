#!/usr/bin/env bash
# Whole processes of the shipped build beside their floors, each pair taken
# in turn within one run, so that the machine's load falls on both alike;
# min and median of each, and their ratios (measure.py):
#  - the 1,048,576-point, four-slot, stretched CSV: brevolin-cli against a
#    plain double-precision C++ program making the same table without any
#    attempt at exactness (plain_table.cpp), and against a numpy script;
#    goals: CPU at most 1.3x the plain program's, peak memory at most 14 MB;
#  - a 256-point table against a C++ program that does nothing (goal: at
#    most 1.5x);
#  - the editor's start until its main window is mapped against a minimal
#    Qt Widgets window, under Xvfb (goal: at most 1.3x).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
runs=${COMPARE_RUNS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

cli="$build/brevolin-cli"
for f in "$cli" "$build/noop_program" "$build/plain_table"; do
  [ -x "$f" ] || { echo "compare: $f is missing (make bench builds it)"; exit 1; }
done
if ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "compare: numpy is missing for $python (scripts/setup.sh installs python3-numpy)"
  exit 1
fi
measure() { "$python" "$here/measure.py" "$@"; }

points=1048576
echo "1,048,576 points, four slots, stretched CSV (taken in turn, $runs runs each):"
measure --peak "$runs" brevolin-cli "$cli" --points $points --wave 22,phases=3 \
  --wave 25,phases=5,shift=40,noise=30 --wave 40,invert --wave 41,start=30 \
  --min -32768 --max 32768 --stretch --format csv --seed 3 -o "$work/cli.csv" \
  -- plain-double "$build/plain_table" $points "$work/plain.csv" \
  -- numpy "$python" "$here/numpy_table.py" $points "$work/numpy.csv"

# To a file the all-or-nothing write syncs the file and its folder, which is
# waiting on the disk; to standard output it is the program alone.
echo "256 points, whole process (taken in turn, $((runs * 20)) runs each):"
measure $((runs * 20)) brevolin-cli "$cli" --points 256 -o "$work/small.txt" \
  -- brevolin-cli-stdout "$cli" --points 256 \
  -- empty-program "$build/noop_program"

if [ -x "$build/brevolin" ] && [ -x "$build/minimal_window" ] && [ -x "$build/map_time" ] &&
  command -v Xvfb >/dev/null; then
  display=:$((90 + RANDOM % 500))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  echo "Editor start until its main window is mapped, under Xvfb (taken in turn, $runs runs each):"
  HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    measure "$runs" 'brevolin@' "$build/map_time" Brevolin "$build/brevolin" \
    -- 'minimal-window@' "$build/map_time" "Minimal window" "$build/minimal_window"
else
  echo "Editor start: skipped (needs the editor, minimal_window, map_time and Xvfb)"
fi
