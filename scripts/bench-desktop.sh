#!/bin/sh
# The desktop's figures, each a ratio of medians measured in one run, on the
# one-layer 4096 x 4096 deflate file that qvx_desktop_samples writes, with
# the BUILD tree installed into a temporary prefix:
#   - a 256-pixel thumbnail by gdk-pixbuf-thumbnailer (through the loader
#     module) against `qvx thumbnail --size 256`, whole commands timed;
#   - loading through GdkPixbuf, whole and fed piece by piece, against
#     gwqvx_decode with the copy into a pixbuf (qvx_pixbuf_bench).
#   scripts/bench-desktop.sh [BUILD] [ROUNDS]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-7}
if [ ! -x "$build/desktop/qvx_pixbuf_bench" ] || [ ! -x "$build/desktop/qvx_desktop_samples" ]; then
    echo "bench-desktop.sh: left out: $build has no qvx_pixbuf_bench (libgdk-pixbuf-2.0-dev, the tests and the benchmarks are needed)" >&2
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
loader=$(find "$prefix" -name libpixbufloader-qvx.so)
export GDK_PIXBUF_MODULE_FILE="$(dirname "$(dirname "$loader")")/loaders.cache"
export XDG_DATA_DIRS="$prefix/share:/usr/share"
"$build/desktop/qvx_desktop_samples" "$work" --bench
file="$work/big.qvx"

echo "== thumbnail of $(basename "$file") (4096 x 4096, one layer), $rounds rounds"
/usr/bin/python3 - "$rounds" "$prefix/bin/qvx" "$file" "$work" <<'PY'
import statistics, subprocess, sys, time
rounds, qvx, file, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
commands = {
    "gdk-pixbuf-thumbnailer -s 256": ["gdk-pixbuf-thumbnailer", "-s", "256", file, work + "/a.png"],
    "qvx thumbnail --size 256": [qvx, "thumbnail", "--quiet", "--force", "--size", "256", file,
                                 work + "/b.png"],
}
times = {name: [] for name in commands}
for _ in range(rounds + 1):  # the first round warms the caches
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
median = {name: statistics.median(t[1:]) * 1000 for name, t in times.items()}
reference = median["qvx thumbnail --size 256"]
for name, ms in median.items():
    print(f"{name:32} {ms:9.2f} ms  {ms / reference:.3f} x qvx thumbnail")
PY

echo "== loading $(basename "$file") through GdkPixbuf, $rounds rounds"
"$build/desktop/qvx_pixbuf_bench" "$file" "$rounds"
