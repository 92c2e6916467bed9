#!/bin/sh
# The Windows DLL run as an image browser runs it, against the Linux build:
# the corpus written by the test support's builders, the C host built
# natively over libgwqvx.so and as a 32-bit Windows program over gwqvx.dll
# (under wine, in a fresh 32-bit prefix), and the two outputs compared byte
# for byte. Each step must end with the host's own closing line: a wine
# that cannot run 32-bit programs may exit 0 having run nothing.
#   scripts/windows-test.sh NATIVE_BUILD WINDOWS_BUILD
set -eu

native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/gwqvx-windows-test.XXXXXX")
export WINEPREFIX="$work/wine" WINEARCH=win32 WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY # headless
# No prompts for the optional runtimes wine would otherwise offer.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Requires the host's closing line with no failures.
closing() {
    if ! tail -n 1 "$1" | tr -d '\r' | grep -Eq '^[0-9]+ passed, 0 failed$'; then
        echo "windows-test: $2 did not finish cleanly:" >&2
        tail -n 40 "$1" >&2
        exit 1
    fi
    tail -n 2 "$1"
}

# Doubles belong in SSE2 registers: an x87 instruction that computes or
# converts in the library's own objects would depend on the host's
# precision control (the floating-point environment guard only sets the
# control words).
echo "== no x87 arithmetic in gwqvx.dll's own code"
x87='[[:space:]]f(ld|st|stp|add|addp|sub|subp|subr|subrp|mul|mulp|div|divp|divr|divrp|ild|ist|istp|isttp|com|comp|ucom|ucomp|ucomi|comi|rndint|sqrt|ldz|ld1|chs|abs|prem|scale)[slt]?[[:space:]]'
found=0
for object in $(find "$windows/CMakeFiles/gwqvx_objects.dir" -name '*.obj' | sort); do
    if i686-w64-mingw32-objdump -d "$object" | grep -Eq "$x87"; then
        echo "windows-test: x87 arithmetic in $object:" >&2
        i686-w64-mingw32-objdump -d "$object" | grep -E "$x87" | head -5 >&2
        found=1
    fi
done
[ "$found" -eq 0 ]

corpus="$work/corpus"
"$native/tests/qvx_make_corpus" "$corpus" "$source/examples/sample.qvx" "$source/tests/data/exif"

echo "== native host over libgwqvx.so"
(cd "$corpus" && "$native/tests/qvx_host" "$native/libgwqvx.so" index.txt "$work/linux.out") \
    >"$work/linux.log" 2>&1 || true
closing "$work/linux.log" "the native host"

echo "== 32-bit host over gwqvx.dll under wine"
started=$(date +%s)
timeout 300 wineboot -i >/dev/null 2>&1 || true
echo "prefix ready in $(($(date +%s) - started)) s"
cp "$windows/qvx_host.exe" "$windows/gwqvx.dll" "$corpus/"
(cd "$corpus" && timeout 600 wine qvx_host.exe gwqvx.dll index.txt "$work/windows.out") \
    >"$work/windows.log" 2>&1 || true
closing "$work/windows.log" "the Windows host"

echo "== Linux and Windows outputs"
"$native/tests/qvx_host" --compare "$work/linux.out" "$work/windows.out" >"$work/compare.log" 2>&1 || true
grep '^expected difference' "$work/compare.log" || true
closing "$work/compare.log" "the comparison"
