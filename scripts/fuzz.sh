#!/bin/sh
# Builds the fuzz targets with clang in OUT and runs each for FUZZ_SECONDS
# (60) on the seed corpus that the test builders write, with the format's
# magic numbers as a dictionary and a 512 MB allocation limit:
#   scripts/fuzz.sh BUILD OUT
# BUILD is a test build that holds tests/write_fuzz_seeds. A crash, a
# sanitizer report, a block left in the handle table or an allocation above
# the limit fails, and the input is left in OUT/TARGET-*.
set -eu
build=$1
out=$2
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-2}

CC=clang CXX=clang++ cmake -S . -B "$out" -DGWQVX_BUILD_FUZZ=ON -DGWQVX_BUILD_TESTS=OFF \
    -DGWQVX_BUILD_TOOLS=OFF -DGWQVX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$jobs"

rm -rf "$out/corpus"
"$build/tests/write_fuzz_seeds" "$out/corpus"
for target in reader exif channel blend; do
    echo "fuzzing $target for ${seconds} s"
    if ! "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 \
        -dict=fuzz/qvx.dict -malloc_limit_mb=512 -rss_limit_mb=512 \
        -artifact_prefix="$out/$target-" "$out/corpus/$target" >"$out/$target.log" 2>&1; then
        tail -n 60 "$out/$target.log" >&2
        echo "fuzz target $target failed; its input is in $out/$target-*" >&2
        exit 1
    fi
    grep -E '^Done' "$out/$target.log"
done
