#!/usr/bin/env bash
# The Windows brevolin-cli.exe, run under Wine, must give byte for byte what
# the Linux build gives: every editor format, a few of the generator's, and
# binary tables. Skipped (77) when there is no Windows build or no Wine.
#   same_bytes.sh LINUX_CLI WINDOWS_EXE WINE_PREFIX
set -u
linux_cli=$1 exe=$2
export WINEPREFIX=$(realpath -m "$3") WINEDEBUG=-all DISPLAY=
if [ ! -f "$exe" ] || ! command -v wine >/dev/null 2>&1; then
  echo "no Windows build at $exe (make windows) or no wine: skipped"
  exit 77
fi

# One Wine server for all the runs below (it ends 10 s after the last one):
# starting it for each run costs seconds on a busy machine.
wineserver -p 10 2>/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A design that uses the whole road: four slots, noise with a seed, stretch.
busy=(--wave 'Complete Sinus,phases=3,shift=45' --wave '2,noise=40,invert'
      --wave 'Rising Waves,start=10,end=90' --wave '7,phases=2' --seed 12345)

# Runs one case on both sides, the text on standard output and through -o,
# and compares.
same() {
  local name=$1
  shift
  "$linux_cli" "$@" >"$work/linux.out" 2>"$work/linux.err"
  local linux_rc=$?
  wine "$exe" "$@" >"$work/windows.out" 2>"$work/windows.err"
  local windows_rc=$?
  if [ "$linux_rc" != "$windows_rc" ] || ! cmp -s "$work/linux.out" "$work/windows.out" ||
     ! cmp -s "$work/linux.err" "$work/windows.err"; then
    echo "FAIL $name: exit $linux_rc (Linux) vs $windows_rc (Windows)"
    cmp "$work/linux.out" "$work/windows.out" | head -1
    head -c 300 "$work/windows.err"
    failures=$((failures + 1))
    return
  fi
  if [ "$linux_rc" = 0 ] && [ ! -s "$work/linux.out" ]; then
    echo "FAIL $name: no output"
    failures=$((failures + 1))
  fi
}

# The same with every output written to files by the writer.
same_files() {
  local name=$1
  shift
  rm -f "$work"/l.* "$work"/w.*
  "$linux_cli" "$@" -o "$work/l.txt" --binary "$work/l.bin" 2>"$work/linux.err"
  local linux_rc=$?
  wine "$exe" "$@" -o "$work/w.txt" --binary "$work/w.bin" 2>"$work/windows.err"
  local windows_rc=$?
  if [ "$linux_rc" != 0 ] || [ "$windows_rc" != 0 ] ||
     ! cmp -s "$work/l.txt" "$work/w.txt" || ! cmp -s "$work/l.bin" "$work/w.bin"; then
    echo "FAIL $name (files): exit $linux_rc (Linux) vs $windows_rc (Windows)"
    head -c 300 "$work/windows.err"
    failures=$((failures + 1))
  fi
}

cases=0
for format in csv 6502 6502-hex x86 x86-hex c java js perl pascal; do
  same "$format byte" "${busy[@]}" --format "$format"
  same "$format word" "${busy[@]}" --min -1000 --max 30000 --points 100 --format "$format"
  cases=$((cases + 2))
done
for format in ca65-hex acme 68000-hex z80-defb rust c-stdint-hex python json; do
  same "$format" "${busy[@]}" --stretch --min -128 --max 127 --format "$format"
  cases=$((cases + 1))
done
same "binary big-endian" "${busy[@]}" --min 0 --max 4095 --binary - --width 2 --endian big
same "binary lo/hi" "${busy[@]}" --min 0 --max 1023 --binary - --split lohi
# The error, its text and exit status too.
same "a value that does not fit" "${busy[@]}" --format ca65-hex --hex-width byte --min 0 --max 1000
same_files "text and binary" "${busy[@]}" --points 4096 --min -32768 --max 32767 --format x86-hex --width 4
cases=$((cases + 4))

echo "$cases cases, $failures failed"
[ "$failures" = 0 ]
