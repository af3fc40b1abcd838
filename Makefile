# make run: install what is missing, build, start the window.
# make test: install what is missing, build, run every test (and each fuzz
#   target briefly).
# make fuzz: run every fuzz target for FUZZ_SECONDS each; fails on a finding.
# make sanitize: the whole test suite under AddressSanitizer and UBSan.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench bench-compare fuzz fuzz-build sanitize clean
.PHONY: windows-deps windows-build test-windows windows-zip

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-window $(BUILD)

# The fuzz targets' brief runs come last, so CTest's summary closes the output.
test: build fuzz-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j 4

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_FUZZ=ON -DKORVANE_WINDOW=OFF -DKORVANE_TESTS=OFF

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j 4 \
	  --timeout $$(( $(FUZZ_SECONDS) + 300 ))

$(SANITIZE_BUILD)/build.ninja:
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_SANITIZE=address,undefined

sanitize: deps $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# make test-windows: cross-builds korvane-cli.exe and the core and fault tests
#   for 64-bit Windows with MinGW-w64, then runs them under Wine and compares
#   korvane-cli.exe's answers with the Linux build's, byte for byte.
# make windows-zip: korvane-cli-VERSION-win64.zip, ready to hand out.
WINDOWS_BUILD ?= build-windows
VERSION := $(shell grep -m1 '^project.Korvane' CMakeLists.txt | grep -o 'VERSION [0-9.]*' | cut -d' ' -f2)
WINDOWS_ZIP := korvane-cli-$(VERSION)-win64.zip

windows-deps:
	@scripts/install-deps windows

$(WINDOWS_BUILD)/build.ninja:
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKORVANE_WINDOW=OFF

windows-build: deps windows-deps $(WINDOWS_BUILD)/build.ninja $(BUILD)/build.ninja
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake --build $(BUILD) -j $(JOBS) --target korvane-cli

test-windows: windows-build
	tests/windows/run $(WINDOWS_BUILD) $(BUILD)/bin/korvane-cli

windows-zip: windows-build
	scripts/windows-zip $(WINDOWS_BUILD) $(WINDOWS_ZIP)

# make bench: the benchmarks, in a Release build of their own.
# make bench-compare: korvane against cp, grep, xxd and a bare Qt window.
BENCH_BUILD ?= build-bench
.PHONY: bench-build

$(BENCH_BUILD)/build.ninja:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF

bench-build: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	$(BENCH_BUILD)/bin/korvane-bench-core
	if [ -x $(BENCH_BUILD)/bin/korvane-bench-window ]; then \
	  QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bin/korvane-bench-window; fi

bench-compare: bench-build
	bench/compare $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) build-* $(WINDOWS_ZIP)
