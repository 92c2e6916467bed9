#!/bin/sh
# The OpenRaster files of `qvx convert FILE OUT.ora` opened in the editors
# themselves, headless: Krita 5.1 (under a virtual X server, through its
# scripting runner) and MyPaint 2.0's document library. Each must see our
# layers (count, names, order, visibility, opacity, placement) and flatten
# them to our picture within the tolerance of the blend mode
# (scripts/ora-editors/compare.py prints the differences, mode by mode).
# Uses a build tree that `make test` made; builds nothing.
#   scripts/check-ora-editors.sh [BUILD]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
qvx=$build/tools/qvx
fixtures=$build/tests/make_ora_fixtures
for program in "$qvx" "$fixtures"; do
    if [ ! -x "$program" ]; then
        echo "check-ora-editors.sh: $program is missing: run make test first" >&2
        exit 1
    fi
done
./scripts/install-deps.sh --ora

work=$(mktemp -d "${TMPDIR:-/tmp}/gwqvx-ora.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
files=$work/files
mkdir "$files"
"$fixtures" "$files"
cp examples/sample.qvx "$files/"
for qvxfile in "$files"/*.qvx; do
    base=${qvxfile%.qvx}
    "$qvx" convert --quiet "$qvxfile" "$base.ora" 2>>"$work/warnings"
    "$qvx" convert --quiet "$qvxfile" "$base.png"
    "$qvx" layers --json "$qvxfile" >"$base.layers.json"
done

# Krita keeps its settings and caches in a fresh home of its own, used by
# the one run that opens every file.
home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run \
    PYTHONPATH="$PWD/scripts/ora-editors" \
    xvfb-run -a kritarunner -s krita_probe -f main "$files" "$files"/*.ora \
    >"$work/krita.log" 2>&1 || {
    cat "$work/krita.log" >&2
    exit 1
}
for ora in "$files"/*.ora; do
    if [ ! -s "${ora%.ora}.krita.json" ]; then
        echo "Krita did not open $(basename "$ora")" >&2
        cat "$work/krita.log" >&2
        exit 1
    fi
done

/usr/bin/python3 scripts/ora-editors/mypaint_probe.py "$files" "$files"/*.ora

/usr/bin/python3 scripts/ora-editors/compare.py "$files"
