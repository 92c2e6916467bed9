# gwqvx: the two commands of the README, and a few more for developers.
#   make demo    decode the example picture (examples/sample.qvx)
#   make test    build and run every test
#   make install PREFIX=DIR   install the library, headers, qvx, pkg-config and CMake files
# Developers: make build, make asan, make tsan, make fuzz, make windows,
# make windows-test, make bench, make format

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The builds' own make runs below this one: no directory lines from it.
MAKEFLAGS += --no-print-directory

PREFIX ?= /usr/local

.PHONY: demo test build install deps asan tsan fuzz windows windows-test bench format clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The demo needs only the qvx tool.
demo: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target qvx
	@./scripts/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first error.
asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGWQVX_SANITIZE=ON -DGWQVX_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The tests with ThreadSanitizer, stopping at the first data race.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DGWQVX_THREAD_SANITIZE=ON -DGWQVX_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	 ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

# The fuzz targets built with clang, each run for a minute on the seed corpus
# that the test builders write.
fuzz: build
	@./scripts/install-deps.sh --fuzz
	@JOBS=$(JOBS) ./scripts/fuzz.sh $(BUILD) build-fuzz

# gwqvx.dll for 32-bit Windows, cross-compiled with MinGW-w64.
windows:
	@./scripts/install-deps.sh --cross
	@cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-windows -j $(JOBS) --target gwqvx qvx_host

# The DLL run as a 32-bit Windows host runs it, under wine, and compared
# with the Linux library byte for byte (scripts/windows-test.sh).
windows-test: deps windows
	@./scripts/install-deps.sh --wine
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target gwqvx qvx_host qvx_make_corpus
	@./scripts/windows-test.sh $(BUILD) build-windows

bench:
	@./scripts/install-deps.sh --bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@./scripts/bench.sh build-bench
	@./scripts/bench-desktop.sh build-bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-windows build-bench build-zlib
