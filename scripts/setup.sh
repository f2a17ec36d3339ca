#!/usr/bin/env bash
# Installs whatever the build, the tests and the round-trip toolchains need.
# Idempotent: a package that is already installed is not touched, and nothing
# runs apt-get at all when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps xclip imagemagick fonts-liberation2
  clang libclang-rt-14-dev libfuzzer-14-dev
  64tass nasm cc65 acme z80asm binutils-m68k-linux-gnu fp-compiler default-jdk-headless
  perl python3
)
# `setup.sh windows`: the cross toolchain and Wine for the Windows build and
# its tests (`make windows`, part of `make test`), and nothing else.
windows_packages=(
  g++-mingw-w64-x86-64-posix wine wine64 googletest
)
# Tools that may already come from outside Debian's packages on this machine.
declare -A command_for=( [nodejs]=node [rustc]=rustc )
if [ "${1:-}" = windows ]; then
  packages=("${windows_packages[@]}")
  command_for=()
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in "${!command_for[@]}"; do
  command -v "${command_for[$p]}" >/dev/null 2>&1 || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
