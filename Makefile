# The two everyday commands: `make run` and `make test`. Both install what is
# missing first, then configure and build in build/.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build run test bench clean test-asan fuzz windows

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build windows
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@cd build-windows && $(WINE_ENV) ctest --output-on-failure -j $(JOBS)

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target benchmarks
	@bash scripts/bench.sh build-bench

# Every test again under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer; the first report fails the run. Qt is not
# instrumented: tests/lsan.supp silences leaks inside its libraries only.
ASAN_ENV = QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
# FileWriter.TooManyOpenFiles is left out here: with every descriptor taken,
# UBSan's own memory probe (which needs a pipe) fails and it reports a false
# "invalid vptr"; the plain `make test` runs it.
ASAN_SKIP = ^FileWriter\.TooManyOpenFiles$$
test-asan: setup
	@$(ASAN_ENV) cmake --preset asan >/dev/null
	@$(ASAN_ENV) cmake --build build-asan -j $(JOBS)
	@cd build-asan && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS) -E '$(ASAN_SKIP)'

# libFuzzer targets; they need clang, so they live in their own tree. All
# our code is instrumented for coverage and the sanitizers, not only the
# targets.
FUZZ_SECONDS ?= 60
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBREVOLIN_BUILD_UI=OFF -DBREVOLIN_FUZZ=ON \
		"-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined" \
		-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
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

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz build-windows
