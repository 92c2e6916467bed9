#!/bin/sh
# The demo, run from the top of the tree: decodes the example picture,
# examples/sample.qvx, to sample.png and describes the file.
#   scripts/demo.sh [BUILD_DIR]
set -eu
build=${1:-build}
qvx="$build/tools/qvx"
sample=examples/sample.qvx
[ -f "$sample" ] || { echo "demo.sh: run it from the top of the tree ($sample not found)" >&2; exit 1; }

"$qvx" convert --force "$sample" sample.png
"$qvx" info "$sample"
echo "The picture, flattened from its six layers, is in sample.png"
