# The two front doors: `make run` and `make test`. Both install what is missing, then build.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-fast test-asan test-tsan test-fuzz check-format bench screenshot \
    install clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "There is no display to open the Tavix window on (DISPLAY and WAYLAND_DISPLAY are unset)."; \
	    echo "Run it on a desktop, or under a virtual X server:"; \
	    echo "    xvfb-run -a -s '-screen 0 1280x800x24' $(BUILD)/bin/tavix"; \
	    exit 1; \
	fi
	$(BUILD)/bin/tavix

# Every test: the unit tests, the scenario files and the Qt tests, then the same again in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the tests that start threads in a
# ThreadSanitizer build, then the fuzz targets.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-fuzz

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The tests that start threads (the Qt tests, the soak test, the unit and reliability tests
# whose code does), built with ThreadSanitizer; only what they need is built. A report fails
# its test. Qt is not built with the sanitizer: tests/tsan.supp leaves unchecked the memory
# calls of the Qt and glib code whose own synchronisation it cannot see.
TSAN_TARGETS := tavix-gui-tests tavix-soak-test tavix-unit-tests tavix-reliability-tests
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1" \
	    ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets, built with clang and both sanitizers; only what they need is built.
# The four run side by side, each for a fixed time (TAVIX_FUZZ_SECONDS), whatever the cores.
test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DTAVIX_FUZZ=ON -DTAVIX_GUI=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tavix-fuzz
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -L fuzz -j 4

# Every C++ file as the repository's .clang-format writes it; a difference fails.
check-format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVIX_BENCH_STATIC=ON
	cmake --build build-bench -j $(JOBS)
	bash bench/run.sh build-bench

screenshot: build
	bash scripts/screenshot.sh $(BUILD)/bin/tavix docs/screenshot-main.png

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) build-bench
