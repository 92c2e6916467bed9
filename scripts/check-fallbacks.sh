#!/bin/sh
# The loops and libraries a decode falls back on, which the default build on
# this machine never runs: the suite of the configured build BUILD again with
# the vector loops capped at SSE2 and at none (GWQVX_SIMD_LEVEL; decodes give
# the same bytes at every level), and the suite of a build with zlib in place
# of libdeflate (build-zlib).
#   scripts/check-fallbacks.sh [BUILD]   BUILD: the configured build folder
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

for level in sse2 plain; do
    echo "-- the suite with the vector loops capped at $level"
    GWQVX_SIMD_LEVEL=$level ctest --test-dir "$build" --output-on-failure -j "$jobs" >/dev/null
done

echo "-- the reader's, the exports' and the C interface's tests built with zlib in place of libdeflate"
cmake -S . -B build-zlib -DGWQVX_USE_LIBDEFLATE=OFF -DGWQVX_BUILD_BENCH=OFF -DGWQVX_WERROR=ON >/dev/null
cmake --build build-zlib -j "$jobs" --target test_reader test_api test_sdk >/dev/null
ctest --test-dir build-zlib --output-on-failure -j "$jobs" -L '^(reader|api|sdk)$' >/dev/null
echo "check-fallbacks: passed"
