#!/bin/sh
# Runs every benchmark program of a build and prints each figure beside its
# ratio to the reference it names.
#   scripts/bench.sh BUILD_DIR [benchmark options...]
# A benchmark's label names the benchmark of the same program it is
# compared with (for the blend kernels, memcpy of the same rows); items per
# second are printed in millions. Each figure is the median of three runs.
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
    # bytes_per_second, items_per_second, label, error_occurred, error_message.
    awk -F, '
        function unquote(s) { gsub(/"/, "", s); return s }
        $1 ~ /_median"?$/ {
            name = unquote($1); sub(/_median$/, "", name)
            n++; names[n] = name; rate[name] = $7; ref[name] = unquote($8)
        }
        END {
            printf "%-48s %12s %9s  %s\n", "benchmark", "Mitems/s", "ratio", "reference"
            for (i = 1; i <= n; i++) {
                name = names[i]; r = ref[name]
                if (r != "" && (r in rate) && rate[r] > 0) {
                    printf "%-48s %12.1f %9.4g  %s\n", name, rate[name] / 1e6, rate[name] / rate[r], r
                } else {
                    printf "%-48s %12.1f %9s\n", name, rate[name] / 1e6, "-"
                }
            }
        }' "$csv"
    rm -f "$csv"
done
exit $status
