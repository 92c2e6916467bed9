#!/bin/sh
# Runs every benchmark program of a build and prints each figure beside its
# ratios to the references it names.
#   scripts/bench.sh BUILD_DIR [benchmark options...]
# A benchmark's label names the benchmarks of the same program it is
# compared with, separated by spaces (for the blend kernels, memcpy of the
# same rows; for the decode, zlib and libpng). For each reference, "ratio"
# is the benchmark's items per second over the reference's, and "x time"
# the benchmark's time per item over the reference's (its inverse). Items
# per second are printed in millions, times in milliseconds per iteration.
# The program's counters that are not 0 follow on the next line. Each
# figure is the median of three runs, all measured in the same run of the
# program.
#
# Then the resident memory left after each of ten rounds of 32 fresh
# threads that decode large files, with no block of the library live
# (thread_memory_probe). Then, with the decode probe built: the system calls of one DecodeQVX of
# the one-layer 4096 x 4096 files, counted by strace, and the instructions
# DecodeQVX executes on 1024 x 1024 crops of the one-layer and eight-layer
# deflate files, counted by callgrind on one thread (GWQVX_THREADS=1);
# each on the fast path and on the reference path (GWQVX_REFERENCE_PATH=1).
# Either is left out when strace or valgrind is not installed. Between the
# two, the peak resident anonymous memory of one decode per canvas pixel (by
# decode_probe in a fresh process, less its own before the decode) for the
# bench files of 2048 and 4096 pixels a side, one and eight layers, through
# DecodeQVX and the C interface, with threads and on one.
set -eu

build=${1:?usage: scripts/bench.sh BUILD_DIR [benchmark options...]}
shift
dir="$build/bench"
[ -d "$dir" ] || { echo "bench.sh: no benchmarks in $dir (is libbenchmark-dev installed?)" >&2; exit 1; }

status=0
for program in "$dir"/*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    csv=$(mktemp)
    if ! "$program" --benchmark_format=csv --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 "$@" >"$csv" 2>/dev/null; then
        echo "bench.sh: $(basename "$program") failed" >&2
        status=1
    fi
    # Columns: name, iterations, real_time, cpu_time, time_unit,
    # bytes_per_second, items_per_second, label, error_occurred,
    # error_message, then the counters by their names.
    awk -F, '
        function unquote(s) { gsub(/"/, "", s); return s }
        function ms(t, unit) {
            return unit == "ns" ? t / 1e6 : unit == "us" ? t / 1e3 : unit == "s" ? t * 1e3 : t
        }
        unquote($1) == "name" {
            counters = 0
            for (i = 11; i <= NF; i++) { counters++; counter[counters] = unquote($i) }
            next
        }
        $1 ~ /_median"?$/ {
            name = unquote($1); sub(/_median$/, "", name); sub(/\/real_time$/, "", name)
            sub(/\/iterations:[0-9]+$/, "", name)
            n++; names[n] = name; rate[name] = $7; ref[name] = unquote($8)
            time[name] = ms($3, unquote($5)); extra[name] = ""
            for (i = 1; i <= counters; i++) {
                if ($(10 + i) + 0 != 0) {
                    extra[name] = extra[name] sprintf("  %s %.6g", counter[i], $(10 + i))
                }
            }
        }
        END {
            printf "%-40s %10s %10s %9s %8s  %s\n", "benchmark", "ms", "Mitems/s", "ratio", "x time", "reference"
            for (i = 1; i <= n; i++) {
                name = names[i]
                printf "%-40s %10.4g %10.4g", name, time[name], rate[name] / 1e6
                k = split(ref[name], refs, " ")
                shown = 0
                for (j = 1; j <= k; j++) {
                    r = refs[j]
                    if (!(r in rate) || rate[r] <= 0 || rate[name] <= 0) continue
                    if (shown++) printf "%-40s %10s %10s", "", "", ""
                    printf " %9.4g %8.3g  %s\n", rate[name] / rate[r], rate[r] / rate[name], r
                }
                if (!shown) printf " %9s %8s\n", "-", "-"
                if (extra[name] != "") printf "   %s\n", extra[name]
            }
        }' "$csv"
    rm -f "$csv"
done

memory_probe="$build/bench-probe/thread_memory_probe"
if [ -x "$memory_probe" ]; then
    echo "== resident memory after rounds of 32 threads decoding large files"
    "$memory_probe" 10 || status=1
fi

probe="$build/bench-probe/decode_probe"
if [ -x "$probe" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    paths() { cut -f2 "$1"; }
    if command -v strace >/dev/null 2>&1; then
        echo "== system calls of one DecodeQVX (strace), 4096 x 4096, one layer"
        "$probe" write "$work" 4096 1 >"$work/one"
        printf '%-28s %10s %10s\n' "file" "fast" "reference"
        for file in $(paths "$work/one"); do
            row=$(basename "$file" .qvx)
            for way in 0 1; do
                GWQVX_REFERENCE_PATH=$way strace -f -o "$work/trace" "$probe" decode "$file"
                count=$(awk '/gwqvx-decode-begin/ { on = 1; next } /gwqvx-decode-end/ { on = 0 }
                             on { n++ } END { print n + 0 }' "$work/trace")
                row="$row $count"
            done
            echo "$row" | awk '{ printf "%-28s %10s %10s\n", $1, $2, $3 }'
            rm -f "$file"
        done
    fi
    echo "== peak resident anonymous memory per canvas pixel, less a do-nothing run's"
    echo "   (decode_probe resident; threads: as many as the process may use, or GWQVX_THREADS=1)"
    printf '%-34s %10s %10s %10s %10s\n' "file" "export" "export/1" "api" "api/1"
    for side in 2048 4096; do
        for layers in 1 8; do
            "$probe" write "$work" $side $layers >"$work/resident"
            for file in $(paths "$work/resident"); do
                base=$("$probe" resident "$file" none | cut -d' ' -f1)
                row="${side}-$(basename "$file" .qvx)"
                for way in export api; do
                    for threads in "" 1; do
                        got=$(GWQVX_THREADS=$threads "$probe" resident "$file" $way) || status=1
                        row="$row $(echo "$got" | awk -v base="$base" \
                            '{ printf "%.2f", ($2 > 0 ? ($1 - base) / $2 : 0) }')"
                    done
                done
                echo "$row" | awk '{ printf "%-34s %10s %10s %10s %10s\n", $1, $2, $3, $4, $5 }'
                rm -f "$file"
            done
        done
    done
    if command -v valgrind >/dev/null 2>&1; then
        echo "== instructions of one DecodeQVX (callgrind), 1024 x 1024 crops, deflate, one thread"
        "$probe" write "$work" 1024 1 >"$work/crops"
        "$probe" write "$work" 1024 8 >>"$work/crops"
        printf '%-28s %16s %16s\n' "file" "fast" "reference"
        for file in $(grep deflate "$work/crops" | cut -f2); do
            row=$(basename "$file" .qvx)
            for way in 0 1; do
                GWQVX_REFERENCE_PATH=$way GWQVX_THREADS=1 valgrind --tool=callgrind --toggle-collect=DecodeQVX \
                    --callgrind-out-file="$work/callgrind" "$probe" decode "$file" 2>/dev/null
                row="$row $(awk '/^summary:/ { print $2 }' "$work/callgrind")"
            done
            echo "$row" | awk '{ printf "%-28s %16s %16s\n", $1, $2, $3 }'
        done
    fi
fi
exit $status
