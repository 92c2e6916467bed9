#!/bin/sh
# The demo: what gwqvx is and what this build of it can do.
set -eu
build=${1:-build}
"$build/tools/qvx" --version
"$build/tools/qvx" --help
