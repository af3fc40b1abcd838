# make run: install what building and running need, build, start the window.
# make test: install what testing needs as well, build, run every test (and
#   each fuzz target briefly), and end with one line that counts them.
# make fuzz: run every fuzz target for FUZZ_SECONDS each; fails on a finding.
# make sanitize: the whole test suite under AddressSanitizer and UBSan.
# make web: the page, in $(WEB_BUILD)/site (see below).
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all deps deps-test deps-bench build run test bench bench-compare fuzz fuzz-build sanitize clean
.PHONY: windows-deps windows-build test-windows windows-zip web-deps web

all: build

deps:
	@scripts/install-deps

deps-test:
	@scripts/install-deps test web

deps-bench:
	@scripts/install-deps bench

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-window $(BUILD)

# A build folder that "make run" configured before GoogleTest was installed
# gains its tests when configured again.
test: deps-test build fuzz-build web
	@cmake -S . -B $(BUILD) -DKORVANE_WEB_SITE=$(abspath $(WEB_BUILD))/site >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-tests $(BUILD) $(JOBS) $(FUZZ_BUILD) 4

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_FUZZ=ON -DKORVANE_WINDOW=OFF -DKORVANE_TESTS=OFF

fuzz-build: deps-test $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j 4 \
	  --timeout $$(( $(FUZZ_SECONDS) + 300 ))

$(SANITIZE_BUILD)/build.ninja:
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_SANITIZE=address,undefined

sanitize: deps-test $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 LANGUAGE= LC_ALL=C.UTF-8 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# make test-windows: cross-builds korvane-cli.exe, Korvane.exe and the core
#   and fault tests for 64-bit Windows with MinGW-w64, then runs them under
#   Wine and compares korvane-cli.exe's answers and the files Korvane.exe
#   writes, driven by pointer and keyboard, with the Linux build's.
# make windows-zip: korvane-VERSION-win64.zip (both programs and the example list), ready to hand out.
WINDOWS_BUILD ?= build-windows
VERSION := $(shell grep -m1 '^project.Korvane' CMakeLists.txt | grep -o 'VERSION [0-9.]*' | cut -d' ' -f2)
WINDOWS_ZIP := korvane-$(VERSION)-win64.zip

windows-deps:
	@scripts/install-deps windows

$(WINDOWS_BUILD)/build.ninja:
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

# A Windows build folder configured before it had the window gains it here.
windows-build: deps windows-deps $(WINDOWS_BUILD)/build.ninja $(BUILD)/build.ninja
	@cmake -S . -B $(WINDOWS_BUILD) -DKORVANE_WINDOW=ON >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake --build $(BUILD) -j $(JOBS) --target korvane-cli Korvane

test-windows: windows-build
	tests/windows/run $(WINDOWS_BUILD) $(BUILD)/bin/korvane-cli $(BUILD)/bin/Korvane

windows-zip: windows-build
	scripts/windows-zip $(WINDOWS_BUILD) $(WINDOWS_ZIP)

# make web: the page, built with emscripten into $(WEB_BUILD)/site, a folder
#   of plain files to open from where it stands or to put on a static host.
WEB_BUILD ?= build-web
# Debian's emscripten runs its tools with node and needs node's modules from
# Debian's folder, where a node other than Debian's does not look.
WEB_ENV := NODE_PATH=/usr/share/nodejs

web-deps:
	@scripts/install-deps web

$(WEB_BUILD)/build.ninja:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DKORVANE_WINDOW=OFF -DKORVANE_TESTS=OFF

web: web-deps $(WEB_BUILD)/build.ninja
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# make bench: the benchmarks, in a Release build of their own.
# make bench-compare: korvane against dd, grep, xxd and a bare Qt window;
#   BEFORE=OLD_BUILD_FOLDER times each korvane-cli row against that build too.
BENCH_BUILD ?= build-bench
.PHONY: bench-build

$(BENCH_BUILD)/build.ninja:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF

bench-build: deps-bench $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	$(BENCH_BUILD)/bin/korvane-bench-core
	if [ -x $(BENCH_BUILD)/bin/korvane-bench-window ]; then \
	  QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bin/korvane-bench-window; fi

bench-compare: bench-build
	bench/compare $(BENCH_BUILD) $(if $(BEFORE),--before $(BEFORE))

# make bench-web: the page in headless Chromium beside korvane-cli.
.PHONY: bench-web
bench-web: bench-build web
	bench/web $(BENCH_BUILD) $(WEB_BUILD)/site

clean:
	rm -rf $(BUILD) build-* $(WINDOWS_ZIP)
