#!/usr/bin/env bash
# Installs the build with DESTDIR into a scratch folder and builds a small
# CMake project against the installed package there: find_package(Brevolin),
# a table made at build time by brevolin_add_table (made again when its
# design changes), and brevolin_check_sources as a test that passes on a
# current block and fails on a stale one.
# Usage: check_cmake_package.sh BUILD_DIR
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Installed for /opt/brevolin but staged elsewhere: the package finds its
# program from where it lies, not from the prefix it was made for.
DESTDIR=$scratch/stage cmake --install "$build" --prefix /opt/brevolin >/dev/null ||
  fail "cmake --install"
root=$scratch/stage/opt/brevolin
cli=$root/bin/brevolin-cli

project=$scratch/consumer
mkdir -p "$project"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(consumer C)
find_package(Brevolin 1 REQUIRED)
add_executable(demo main.c)
brevolin_add_table(TARGET demo DESIGN sine.brevolin FORMAT c-stdint
                   OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tables/sine.c C_HEADER tables/sine.h
                   OPTIONS --label sine)
target_include_directories(demo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tables)
enable_testing()
brevolin_check_sources(NAME tables_current SOURCES blocks.s)
CMAKE
cat >"$project/main.c" <<'C'
#include "sine.h"
#include <stdio.h>
int main(void) {
    for (unsigned i = 0; i < sine_LEN; i++)
        printf("%d\n", (int)sine[i]);
    return 0;
}
C
"$cli" --wave 'Complete Sinus' --points 16 --min -100 --max 100 --save-design "$project/sine.brevolin" \
  --format csv -o "$scratch/expected.csv" || fail "the installed generator makes no design"
"$cli" --points 8 --format ca65 --label bars --block -o "$project/blocks.s" || fail "no block"

cmake -S "$project" -B "$project/build" -G Ninja -DCMAKE_PREFIX_PATH="$root" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "the consumer does not configure"; }
grep -q "brevolin-cli" "$project/build/build.ninja" || fail "no rule runs brevolin-cli"
grep -q "$root/bin/brevolin-cli" "$project/build/build.ninja" ||
  fail "the rule does not run the installed generator"
cmake --build "$project/build" >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "the consumer does not build"; }
values() { tr -d '\r' <"$1" | tr ',' '\n'; }
[ "$("$project/build/demo")" = "$(values "$scratch/expected.csv")" ] ||
  fail "demo prints $("$project/build/demo" | tr '\n' ' ')"

# A changed design makes the table again, and its new length reaches the code.
"$cli" --design "$project/sine.brevolin" --points 24 --save-design "$project/sine.brevolin" \
  --format csv -o "$scratch/expected.csv" || fail "no second design"
cmake --build "$project/build" >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "the rebuild fails"; }
[ "$("$project/build/demo" | wc -l)" = 24 ] || fail "the changed design was not made again"
[ "$("$project/build/demo")" = "$(values "$scratch/expected.csv")" ] || fail "demo after the change"
# Nothing changed: nothing is made again.
cmake --build "$project/build" 2>&1 | grep -q "Making" &&
  fail "an unchanged design made the table again"

# The check test: passes while the block is current, fails once it is not.
(cd "$project/build" && ctest --output-on-failure >"$scratch/log" 2>&1) ||
  { cat "$scratch/log" >&2; fail "the check of a current block fails"; }
sed -i 's/"points":8/"points":9/' "$project/blocks.s"
(cd "$project/build" && ctest >"$scratch/log" 2>&1) && fail "the check of a stale block passes"
grep -q "tables_current" "$scratch/log" || fail "the failing test is not named"
echo "find_package(Brevolin): the consumer builds, rebuilds and checks against the installed tree"
