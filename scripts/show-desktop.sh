#!/bin/sh
# Not part of CI: shows a QVX file in GNOME's image viewer, so that a person
# can see the loader work. Installs the BUILD tree into a temporary prefix,
# opens FILE (examples/sample.qvx) in eog on a virtual X display (Xvfb) in a
# private D-Bus session, and saves a screenshot of the display to OUT.
#   scripts/show-desktop.sh [BUILD] [OUT.png] [FILE]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(realpath -m "${2:-desktop-eog.png}")
file=$(realpath "${3:-examples/sample.qvx}")
./scripts/install-deps.sh --desktop --eog
# The loader is built once gdk-pixbuf's headers are there: a tree configured
# before they were installed is configured again (a no-op otherwise).
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
loader=$(find "$prefix" -name libpixbufloader-qvx.so)
[ -n "$loader" ] || { echo "show-desktop.sh: $build has no gdk-pixbuf loader" >&2; exit 1; }

# The first free display from :90 on.
display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done

HOME="$work/home" XDG_CACHE_HOME="$work/home/cache" XDG_CONFIG_HOME="$work/home/config" \
XDG_DATA_DIRS="$prefix/share:/usr/share" \
GDK_PIXBUF_MODULE_FILE="$(dirname "$(dirname "$loader")")/loaders.cache" \
DISPLAY=":$display" FILE="$file" OUT="$out" dbus-run-session -- sh -eu -c '
    mkdir -p "$HOME"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$HOME/xvfb.log" 2>&1 &
    xvfb=$!
    # eog goes first, so that it does not complain of the display going away.
    trap "[ -z \"\$eog\" ] || { kill \$eog; wait \$eog || true; } 2>/dev/null; kill \$xvfb 2>/dev/null || true" EXIT
    eog=""
    i=0
    until xdpyinfo >/dev/null 2>&1 || import -window root /dev/null >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    eog --new-instance "$FILE" >"$HOME/eog.log" 2>&1 &
    eog=$!
    sleep 6
    kill -0 "$eog" || { cat "$HOME/eog.log" >&2; echo "eog ended early" >&2; exit 1; }
    import -window root "$OUT"'
echo "show-desktop.sh: wrote $out"
