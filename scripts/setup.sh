#!/usr/bin/env bash
# Installs the Debian packages one need asks for, and nothing more:
#   setup.sh run      building and running the editor and the generator
#   setup.sh test     the above, plus GoogleTest, the round-trip toolchains,
#                     the X test tools, the install validators (the shells
#                     whose completions are typed in tmux, lintian for the
#                     package) and clang-format
#   setup.sh format   clang-format only (`make format`, `make format-check`)
#   setup.sh asan     the test set (the sanitizers come with the compiler)
#   setup.sh fuzz     the test set plus clang and libFuzzer
#   setup.sh bench    the run set plus Google Benchmark
#   setup.sh package  the run set plus what CPack's .deb needs
#   setup.sh aarch64  the ARM cross compiler and qemu-user to run its programs
#   setup.sh wasm     emscripten and node to run what it builds
# Idempotent: a package that is already installed is not touched, and nothing
# runs apt-get at all when everything is present.
set -euo pipefail
need=${1:-test}

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev fonts-liberation2
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps xclip imagemagick
  64tass nasm cc65 acme z80asm binutils-m68k-linux-gnu fp-compiler default-jdk-headless
  perl python3
  iverilog ghdl srecord gputils gcc-avr avr-libc binutils-arm-none-eabi
  binutils-riscv64-unknown-elf golang-go mono-mcs
  desktop-file-utils appstream groff-base bash-completion shared-mime-info libxml2-utils
  clang-format
  zsh fish tmux dpkg-dev file lintian
)
fuzz_packages=(clang libclang-rt-14-dev libfuzzer-14-dev)
bench_packages=(libbenchmark-dev python3-numpy time xvfb xauth)
format_packages=(clang-format)
package_packages=(dpkg-dev file)
# The cross toolchain and Wine for the Windows build and its tests
# (`make windows`, part of `make test`).
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
aarch64_packages=(g++-aarch64-linux-gnu qemu-user)
wasm_packages=(emscripten nodejs)
# Tools that may already come from outside Debian's packages on this machine.
declare -A command_for=()

case $need in
  run) packages=("${run_packages[@]}") ;;
  test | asan)
    packages=("${run_packages[@]}" "${test_packages[@]}")
    command_for=([nodejs]=node [rustc]=rustc)
    ;;
  fuzz)
    packages=("${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}")
    command_for=([nodejs]=node [rustc]=rustc)
    ;;
  bench) packages=("${run_packages[@]}" "${bench_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  aarch64) packages=("${aarch64_packages[@]}") ;;
  wasm)
    packages=("${wasm_packages[@]}")
    command_for=([nodejs]=node)
    ;;
  format) packages=("${format_packages[@]}") ;;
  *)
    echo "setup: unknown need '$need' (run, test, asan, fuzz, bench, package, windows or format)" >&2
    exit 2
    ;;
esac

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
