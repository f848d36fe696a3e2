# Two commands do everything: `make run` and `make test` (see README.md).
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzzers
FUZZ_SECONDS ?= 300
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test setup build build-asan unit-asan clean package install fuzz build-fuzzers tango-sim

run: build
	scripts/run $(BUILD_DIR)

test: build build-asan
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure --timeout 300
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a ctest --output-on-failure --timeout 600
	$(MAKE) fuzz FUZZ_SECONDS=30
	$(MAKE) package
	packaging/check-package $(BUILD_DIR)

setup:
	scripts/setup

# pulsetango without a Tango database against a simulated generator, on
# 127.0.0.1:$(TANGO_PORT) (see tango/README.md).
TANGO_PORT ?= 10000
tango-sim: build
	TANGO_PORT=$(TANGO_PORT) tango/run-with-sim $(BUILD_DIR)

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The unit tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
# Leak detection is off: Qt keeps process-lifetime allocations (plugin loaders,
# the event dispatcher, font caches) that LeakSanitizer would report as leaks.
build-asan: setup
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DPULSEPANEL_SANITIZE=ON -DPULSEPANEL_UNIT_ONLY=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)

# The libFuzzer targets of fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# on the widget-free core, each for FUZZ_SECONDS, one after another; make test
# runs each for 30 s so that a fault found once is found again.
fuzz: build-fuzzers
	scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

build-fuzzers:
	scripts/setup fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSEPANEL_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# The Debian package pulsepanel_<version>_<arch>.deb in $(BUILD_DIR).
package: build
	scripts/setup package
	cd $(BUILD_DIR) && cpack -G DEB

# Installs under PREFIX (default /usr/local): make install PREFIX=$$HOME/.local
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
