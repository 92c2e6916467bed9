#!/bin/sh
# The Python package (python/) against the library of an existing build tree:
# installed offline into a venv over Debian's /usr/bin/python3 (NumPy,
# Pillow, Dask from Debian), built as a wheel, its pytest tests, and the
# thread bench's ratio (reported, never failed on).
#   scripts/check-python.sh [BUILD]     (default build/, made by make build)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
python=/usr/bin/python3 # Debian's, whatever python3 comes first on PATH

echo "== Python package"
./scripts/install-deps.sh --python
cmake --build "$build" -j "${JOBS:-4}" --target gwqvx qvx qvx_python_files

venv=$build/python-venv
rm -rf "$venv" "$build/python-dist"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --quiet --no-index --no-build-isolation --no-deps ./python
"$python" -m build --no-isolation --outdir "$build/python-dist" python >"$build/python-build.log" 2>&1 ||
    { cat "$build/python-build.log"; exit 1; }
ls "$build/python-dist"/gwqvx-*.whl "$build/python-dist"/gwqvx-*.tar.gz >/dev/null

files=$build/python-files
rm -rf "$files"
"$build/python/qvx_python_files" "$files"

export GWQVX_LIBRARY="$build/libgwqvx.so" GWQVX_BUILD="$build" GWQVX_TEST_FILES="$files"
# From outside python/, so that the installed package is the one imported.
cd "$build"
"$venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests"
# The bench's figure is for 4 cores: on a larger machine it runs on 4 of them.
pin=""
[ "$(nproc)" -gt 4 ] && command -v taskset >/dev/null 2>&1 && pin="taskset -c 0-3"
$pin "$venv/bin/python" "$root/python/tests/bench_threads.py" "$files"
