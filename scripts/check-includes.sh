#!/bin/sh
# Fails on an include that runs against the library's layering: every
# `#include "folder/..."` of a file under src/ must name a folder that the
# table in src/README.md allows for the file's own top folder (or
# include/gwqvx/), and the tool under tools/ includes the public headers
# and its own only. Every include names its folder.
#   scripts/check-includes.sh
set -eu
cd "$(dirname "$0")/.."

# "folder allowed..." lines from the table's rows.
rules=$(sed -n 's/^| *\([a-z_]*\) *| *\([a-z_, ]*[a-z_]\) *|.*/\1 \2/p' src/README.md | tr -d ',' |
    grep -v '^folder ')
[ -n "$rules" ] || { echo "check-includes: no table in src/README.md" >&2; exit 1; }

failed=0
for file in $(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h'); do
    top=$(echo "$file" | cut -d/ -f2)
    case "$file" in
    tools/*) allowed="gwqvx tools" ;;
    *) allowed=$(echo "$rules" | sed -n "s/^$top //p") ;;
    esac
    if [ -z "$allowed" ]; then
        echo "check-includes: src/$top is not in the table of src/README.md" >&2
        failed=1
        continue
    fi
    if grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*"' "$file" >&2; then
        echo "check-includes: $file includes a header without its folder" >&2
        failed=1
    fi
    for target in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*/\1/p' "$file" | sort -u); do
        ok=0
        for folder in gwqvx $allowed; do
            [ "$target" = "$folder" ] && ok=1
        done
        if [ "$ok" -eq 0 ]; then
            echo "check-includes: $file includes from $target/, which $top/ may not use:" >&2
            grep -n "#[[:space:]]*include[[:space:]]*\"$target/" "$file" >&2
            failed=1
        fi
    done
done
# The built-in stream decoders serve the C interface alone: in api/, only
# the C interface's stream decoder may include them, so that the exports
# never reach them.
for file in $(git grep -l '#[[:space:]]*include[[:space:]]*"codecs/' -- 'src/api/*'); do
    if [ "$file" != "src/api/stream_decoder.cpp" ]; then
        echo "check-includes: $file includes codecs/, which only src/api/stream_decoder.cpp may" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "includes follow the table of src/README.md"
exit "$failed"
