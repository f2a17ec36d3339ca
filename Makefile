# The two everyday commands: `make run` and `make test`. Each first installs
# the Debian packages it needs (run: the editor's; test: also the test
# toolchains), then configures and builds in build/. A bare `make` only
# builds and never installs anything.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test bench clean test-asan fuzz package windows format \
	format-check gallery soft-differential aarch64 aarch64-build wasm wasm-build

all: build

# The whole set, as before the split: `make setup NEED=run` for less.
NEED ?= test
setup:
	@bash scripts/setup.sh $(NEED)

# The tests are built when GoogleTest is installed (as `make test` does), so
# a bare `make` or `make run` on a machine without it still builds the programs.
TESTING ?= $(shell dpkg-query -W -f='$${Status}' libgtest-dev 2>/dev/null | grep -q 'ok installed' && echo ON || echo OFF)
configure:
	@cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=$(TESTING) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# `make run` builds the three programs it runs and nothing else: no tests, no
# benchmarks, whatever is installed (tests/build checks this list).
RUN_TARGETS = brevolin brevolin-cli brevolin-png-render
run:
	@bash scripts/setup.sh run
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@bash scripts/run.sh $(BUILD)

# `make test` fails on any source that clang-format would change
# (FORMAT_CHECK=OFF skips the check, e.g. while a change is half made).
FORMAT_CHECK ?= ON
test:
	@bash scripts/setup.sh test
ifeq ($(FORMAT_CHECK),ON)
	@$(MAKE) --no-print-directory format-check
endif
	@$(MAKE) --no-print-directory build TESTING=ON
	@$(MAKE) --no-print-directory windows
	@$(MAKE) --no-print-directory aarch64-build
	@$(MAKE) --no-print-directory wasm-build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@cd build-windows && $(WINE_ENV) ctest --output-on-failure -j $(JOBS)

# The long differential run of the software extended road against the x87
# (x86 only; `make test` runs a short one): a billion trig arguments by
# default, SOFT_ARGS=N for another count.
SOFT_ARGS ?= 1000000000
soft-differential:
	@$(MAKE) --no-print-directory configure TESTING=ON
	@cmake --build $(BUILD) -j $(JOBS) --target soft_differential
	@$(BUILD)/soft_differential $(SOFT_ARGS)

# Every C++ source and header of ours, by the rules in .clang-format; the
# build trees are left out. `format` rewrites them in place, `format-check`
# changes nothing and fails on the first file that `format` would change.
FORMAT_FILES = $(shell find . \( -path './build*' -o -name .git \) -prune -o \
	-type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)
format:
	@bash scripts/setup.sh format
	@clang-format -i $(FORMAT_FILES)

format-check:
	@bash scripts/setup.sh format
	@clang-format --dry-run -Werror $(FORMAT_FILES)

# The pattern gallery (docs/patterns.png, docs/patterns/) drawn anew by the
# build's painters and copied over docs/: after a painter changed on purpose,
# run this and commit the pictures (the gallery test compares them).
gallery:
	@bash scripts/setup.sh run
	@$(MAKE) --no-print-directory build
	@cmake --build $(BUILD) --target gallery-refresh

# A .deb of the programs in build/package/ (CPack; dependencies from
# dpkg-shlibdeps).
package:
	@bash scripts/setup.sh package
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls package/*.deb

# The benchmarks run in the tree `make package` ships from, so that they
# measure exactly the programs users install (Release, static generator).
bench:
	@bash scripts/setup.sh bench
	@$(MAKE) --no-print-directory build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash scripts/bench.sh $(BUILD)

# Every test again under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer; the first report fails the run. Qt is not
# instrumented: tests/lsan.supp silences leaks inside its libraries only.
# The flags, the runtime options and the one test left out live in
# CMakePresets.json (presets asan and fuzz), and only there.
test-asan:
	@bash scripts/setup.sh asan
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# libFuzzer targets; they need clang, so they live in their own tree.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/setup.sh fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# brevolin-cli.exe for 64-bit Windows, cross-built with MinGW-w64 and linked
# statically; its engine, export and generator tests run under Wine, in a
# Wine prefix of its own inside the build tree (made once, without a display).
WINE_ENV = WINEPREFIX=$(CURDIR)/build-windows/wine-prefix WINEDEBUG=-all DISPLAY=
windows:
	@bash scripts/setup.sh windows
	@cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-toolchain.cmake \
		-DBREVOLIN_BUILD_UI=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-windows -j $(JOBS)
	@test -d build-windows/wine-prefix || $(WINE_ENV) wineboot --init >/dev/null 2>&1

# The engine for 64-bit ARM (no x87: the software extended road) in
# build-aarch64, and its tables held against this machine's x87 build under
# qemu (ctest -L aarch64 in $(BUILD); `make test` runs it once this exists).
aarch64: aarch64-build
	@$(MAKE) --no-print-directory configure TESTING=ON
	@cmake --build $(BUILD) -j $(JOBS) --target roads_dump
	@cd $(BUILD) && ctest -L aarch64 --output-on-failure

aarch64-build:
	@bash scripts/setup.sh aarch64
	@cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-toolchain.cmake \
		-DBREVOLIN_ENGINE_ONLY=ON -DBREVOLIN_BUILD_UI=OFF -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-aarch64 -j $(JOBS) --target roads_dump

# The engine for WebAssembly (Debian's emscripten) in build-wasm, run by node,
# its tables held against this machine's x87 build (ctest -L wasm in
# $(BUILD); `make test` runs it once this exists). NODE_PATH: the node on
# PATH may not look where Debian keeps the acorn module emscripten needs.
wasm: wasm-build
	@$(MAKE) --no-print-directory configure TESTING=ON
	@cmake --build $(BUILD) -j $(JOBS) --target roads_dump
	@cd $(BUILD) && ctest -L wasm --output-on-failure

wasm-build:
	@bash scripts/setup.sh wasm
	@emcmake cmake -S . -B build-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DBREVOLIN_ENGINE_ONLY=ON -DBREVOLIN_BUILD_UI=OFF -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-wasm -j $(JOBS) --target roads_dump

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz build-windows build-aarch64 build-wasm
