#!/bin/sh
# Installs gwqvx into a temporary prefix and builds the C example of the
# README, exactly as it is shown there, against it twice, through pkg-config
# and through find_package(gwqvx), and once more against the source tree
# through add_subdirectory; each program decodes examples/sample.qvx.
#   scripts/check-install.sh [BUILD]   BUILD: the configured build folder
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
top=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

make install BUILD="$build" PREFIX="$prefix" >/dev/null
for file in lib/libgwqvx.so lib/libgwqvx.so.1 lib/pkgconfig/gwqvx.pc \
            lib/cmake/gwqvx/gwqvxConfig.cmake include/gwqvx/gwqvx.h include/gwqvx/api.h include/gwqvx/dib.hpp \
            bin/qvx share/man/man1/qvx.1; do
    if [ ! -e "$prefix/$file" ]; then
        echo "check-install: $file was not installed" >&2
        exit 1
    fi
done
test -L "$prefix/lib/libgwqvx.so" && test -L "$prefix/lib/libgwqvx.so.1"
"$prefix/bin/qvx" info examples/sample.qvx >/dev/null

awk '/^```c$/ { shown = 1; next } /^```$/ { shown = 0 } shown' README.md >"$work/example.c"
test -s "$work/example.c"
expected="320 x 200, 6 layers, top-left RGBA"

check() { # PROGRAM: it decodes the sample
    if ! LD_LIBRARY_PATH="$prefix/lib" "$1" examples/sample.qvx | grep -q "^$expected"; then
        echo "check-install: $1 did not decode examples/sample.qvx" >&2
        exit 1
    fi
}

PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs gwqvx >"$work/flags"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror "$work/example.c" $(cat "$work/flags") -o "$work/example-pc"
check "$work/example-pc"
echo "pkg-config: ok"

mkdir "$work/package"
cat >"$work/package/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(example C)
find_package(gwqvx REQUIRED)
add_executable(example $work/example.c)
target_link_libraries(example gwqvx::gwqvx)
CMAKE
cmake -S "$work/package" -B "$work/package/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/package/build" >/dev/null
check "$work/package/build/example"
echo "find_package: ok"

mkdir "$work/tree"
cat >"$work/tree/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(example C CXX)
add_subdirectory($top gwqvx)
add_executable(example $work/example.c)
target_link_libraries(example gwqvx::gwqvx)
CMAKE
cmake -S "$work/tree" -B "$work/tree/build" >/dev/null
cmake --build "$work/tree/build" -j "${JOBS:-2}" --target example >/dev/null
check "$work/tree/build/example"
echo "add_subdirectory: ok"
