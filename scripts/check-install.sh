#!/bin/sh
# Installs gwqvx into a temporary prefix and builds programs against it as
# the README shows: its C example through pkg-config and through
# find_package(gwqvx), and once more against the source tree through
# add_subdirectory; and examples/c/print_info with its own CMakeLists.txt
# and Makefile, against the shared library and the static one. Each program
# decodes examples/sample.qvx and runs with no library path set, by the run
# path it was linked with. The API reference is checked when doxygen is
# installed (scripts/install-deps.sh --docs, tried here).
#   scripts/check-install.sh [BUILD]   BUILD: the configured build folder
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
top=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() {
    echo "check-install: $*" >&2
    exit 1
}

./scripts/install-deps.sh --docs || echo "check-install: no doxygen, the API reference is not checked"
make install BUILD="$build" PREFIX="$prefix" >/dev/null
for file in lib/libgwqvx.so lib/libgwqvx.a lib/pkgconfig/gwqvx.pc \
            lib/cmake/gwqvx/gwqvxConfig.cmake lib/cmake/gwqvx/Findlibdeflate.cmake \
            include/gwqvx/gwqvx.h include/gwqvx/api.h include/gwqvx/dib.hpp \
            bin/qvx share/man/man1/qvx.1; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done
# libgwqvx.so and the SONAME are links to the library.
soname=$(readelf -d "$prefix/lib/libgwqvx.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ -n "$soname" ] || fail "libgwqvx.so has no SONAME"
test -L "$prefix/lib/libgwqvx.so" && test -L "$prefix/lib/$soname" || fail "$soname is not a link"
"$prefix/bin/qvx" info examples/sample.qvx >/dev/null
# The static library gives a program the names the shared one exports and
# no others (template instances of the C++ library aside, which are weak).
nm -D --defined-only "$prefix/lib/libgwqvx.so" | awk '{ sub(/@.*/, "", $3); print $3 }' |
    sort -u >"$work/shared-names"
nm -g --defined-only "$prefix/lib/libgwqvx.a" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' |
    sort -u >"$work/static-names"
extra=$(comm -13 "$work/shared-names" "$work/static-names")
[ -z "$extra" ] || fail "libgwqvx.a gives names the shared library does not: $extra"
if command -v doxygen >/dev/null 2>&1; then
    reference="$prefix/share/doc/gwqvx/html"
    [ -s "$reference/index.html" ] || fail "the API reference was not installed"
    grep -q gwqvx_open_path "$reference/api_8h.html" || fail "the API reference lacks gwqvx_open_path"
    echo "API reference: ok"
fi

# The static library's dependencies, as pkg-config --static gives them.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
static_libs=$(pkg-config --libs --static gwqvx)
for flag in -lz -ldeflate -lstdc++; do
    case " $static_libs " in
    *" $flag "*) ;;
    *) fail "pkg-config --static --libs gwqvx lacks $flag: $static_libs" ;;
    esac
done

awk '/^```c$/ { shown = 1; next } /^```$/ { shown = 0 } shown' README.md >"$work/example.c"
test -s "$work/example.c"

check() { # PROGRAM PATTERN: the program decodes the sample, printing PATTERN
    if ! env -u LD_LIBRARY_PATH "$1" examples/sample.qvx | grep -q "$2"; then
        fail "$1 did not decode examples/sample.qvx"
    fi
}
expected="^320 x 200, 6 layers, top-left RGBA"

# The README's command line, its run path included.
libdir=$(pkg-config --variable=libdir gwqvx)
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror "$work/example.c" $(pkg-config --cflags --libs gwqvx) \
    -Wl,-rpath,"$libdir" -o "$work/example-pc"
check "$work/example-pc" "$expected"
echo "pkg-config: ok"

mkdir "$work/package"
cat >"$work/package/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(example C)
find_package(gwqvx REQUIRED)
add_executable(example $work/example.c)
target_link_libraries(example gwqvx::gwqvx)
CMAKE
cmake -S "$work/package" -B "$work/package/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/package/build" >/dev/null
check "$work/package/build/example" "$expected"
echo "find_package: ok"

# A C project takes the library's tree in, shared and static alike.
mkdir "$work/tree"
cat >"$work/tree/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(example C)
add_subdirectory($top gwqvx)
add_executable(example $work/example.c)
target_link_libraries(example gwqvx::gwqvx)
add_executable(example_static $work/example.c)
target_link_libraries(example_static gwqvx::gwqvx_static)
CMAKE
cmake -S "$work/tree" -B "$work/tree/build" >/dev/null
cmake --build "$work/tree/build" -j "${JOBS:-2}" --target example example_static >/dev/null
check "$work/tree/build/example" "$expected"
check "$work/tree/build/example_static" "$expected"
echo "add_subdirectory: ok"

# examples/c/print_info, as its CMakeLists.txt and Makefile build it.
expected="^picture 320 x 200, top-left RGBA"
for kind in shared static; do
    static=OFF
    [ "$kind" = static ] && static=ON
    cmake -S examples/c -B "$work/print_info-$kind" -DCMAKE_PREFIX_PATH="$prefix" \
          -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" -DPRINT_INFO_STATIC=$static >/dev/null
    cmake --build "$work/print_info-$kind" >/dev/null
    check "$work/print_info-$kind/print_info" "$expected"
done
if nm -D "$work/print_info-static/print_info" 2>/dev/null | grep -q gwqvx_open_path ||
   readelf -d "$work/print_info-static/print_info" | grep -q libgwqvx; then
    fail "print_info built with PRINT_INFO_STATIC=ON uses the shared library"
fi
cp examples/c/print_info.c examples/c/Makefile "$work"
make -s -C "$work" print_info print_info_static CFLAGS="-O2 -Wall -Wextra -Werror" >/dev/null
check "$work/print_info" "$expected"
check "$work/print_info_static" "$expected"
echo "examples/c (CMake and make, shared and static): ok"
