#!/usr/bin/env bash
# Configures scratch trees (nothing is compiled) and reads from Ninja what they
# would build: `make run` builds the three programs and none of the tests or
# benchmarks, even where GoogleTest and Google Benchmark are installed, and
# -DBUILD_TESTING=OFF builds the programs alone.
# Usage: check_run_targets.sh SOURCE_DIR
set -uo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The list `make run` hands to the build, read from the Makefile itself.
run_targets=$(make -s --no-print-directory -C "$src" \
  --eval 'print-run-targets: ; @echo $(RUN_TARGETS)' print-run-targets)
[ "$(tr ' ' '\n' <<<"$run_targets" | sort | tr '\n' ' ')" = "brevolin brevolin-cli brevolin-png-render " ] ||
  fail "make run builds '$run_targets'"

# Commands that compile or link tests or benchmarks.
test_or_bench='(/tests/|/bench/|gtest|gmock|libbenchmark|-lbenchmark)'

cmake -S "$src" -B "$scratch/with-tests" -G Ninja -DBUILD_TESTING=ON >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "configure with tests"; }
# The tree does hold the tests (and the benchmarks, where Google Benchmark is
# installed), so what follows is a real choice and not an empty tree.
ninja -C "$scratch/with-tests" -t targets all >"$scratch/all" || fail "ninja -t targets"
grep -q '^cli_tests:' "$scratch/all" || fail "the test tree has no cli_tests"
if dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'ok installed'; then
  grep -q '^bench_engine:' "$scratch/all" || fail "the test tree has no bench_engine"
fi
# shellcheck disable=SC2086 # one word per target
ninja -C "$scratch/with-tests" -t commands $run_targets >"$scratch/run" || fail "ninja -t commands"
if grep -E -- "$test_or_bench" "$scratch/run" >"$scratch/bad"; then
  fail "make run would build tests or benchmarks:"
  head -5 "$scratch/bad" >&2
fi
for program in brevolin brevolin-cli brevolin-png-render; do
  grep -Eq -- "-o $program( |$)" "$scratch/run" || fail "make run does not link $program"
done

# -DBUILD_TESTING=OFF: no test or benchmark target at all, and the default
# build links only the programs (and the tools that write their manual page
# and completions, and the pattern gallery where its fonts are installed).
cmake -S "$src" -B "$scratch/alone" -G Ninja -DBUILD_TESTING=OFF >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "configure without tests"; }
linked=$(ninja -C "$scratch/alone" -t targets all | grep -E ': CXX_EXECUTABLE_LINKER' |
  sed 's/:.*//' | sort | tr '\n' ' ')
expected="brevolin brevolin-cli brevolin-docs brevolin-png-render "
if grep -q '^BREVOLIN_LIBERATION_SANS:FILEPATH=/' "$scratch/alone/CMakeCache.txt"; then
  expected+="make-gallery "
fi
[ "$linked" = "$expected" ] || fail "-DBUILD_TESTING=OFF links '$linked'"
ninja -C "$scratch/alone" -t commands all >"$scratch/alone-commands"
if grep -E -- "$test_or_bench" "$scratch/alone-commands" >"$scratch/bad"; then
  fail "-DBUILD_TESTING=OFF builds tests or benchmarks:"
  head -5 "$scratch/bad" >&2
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the build's targets failed" >&2
  exit 1
fi
echo "make run and -DBUILD_TESTING=OFF build the programs only"
