#!/bin/sh
# QVX files on the desktop, checked with the programs that use them, headless:
# installs the BUILD tree into a temporary prefix (the post-install steps
# rebuild its MIME database and write its gdk-pixbuf loaders cache), then
#   - gio names QVX files image/x-qvx, with and without their extension;
#   - GdkPixbuf from Debian's Python loads them through the loader module
#     (scripts/check-desktop-pixbuf.py: pixels, sizes, options, errors);
#   - gdk-pixbuf-thumbnailer makes a 128-pixel thumbnail of a file without a
#     stored one, and the thumbnailer entry's command refuses hostile files;
#   - tumbler, over a private D-Bus session, makes thumbnails through the
#     thumbnailer entry with no QVX loader in gdk-pixbuf, then through the
#     loader with no thumbnailer entry;
#   - a staged install (DESTDIR set, as a packager does) runs no post-install
#     step.
#   scripts/check-desktop.sh [BUILD]   BUILD: the configured and built folder
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
./scripts/install-deps.sh --desktop
# The loader is built once gdk-pixbuf's headers are there: a tree configured
# before they were installed is configured again (a no-op otherwise).
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" >/dev/null

fail() {
    echo "check-desktop: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
files="$work/files"
mkdir "$files"

[ -x "$build/desktop/qvx_desktop_samples" ] && [ -f "$build/desktop/libpixbufloader-qvx.so" ] ||
    fail "$build has no gdk-pixbuf loader or sample writer (is libgdk-pixbuf-2.0-dev installed?)"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
for file in share/mime/packages/gwqvx.xml share/mime/mime.cache share/thumbnailers/gwqvx.thumbnailer \
            bin/qvx; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done
loader=$(find "$prefix" -name libpixbufloader-qvx.so)
[ -n "$loader" ] || fail "libpixbufloader-qvx.so was not installed"
cache="$(dirname "$(dirname "$loader")")/loaders.cache"
grep -q "\"$loader\"" "$cache" || fail "$cache does not list the QVX loader"
grep -q "\"$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)/" "$cache" || fail "$cache does not list the system's loaders"
system_cache=$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)

# A packager's staged install: the files, and no MIME database or cache.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local >/dev/null
[ -e "$work/stage/usr/local/share/mime/packages/gwqvx.xml" ] || fail "staged install lacks the MIME file"
[ ! -e "$work/stage/usr/local/share/mime/mime.cache" ] || fail "staged install built the MIME database"
[ -z "$(find "$work/stage" -name loaders.cache)" ] || fail "staged install wrote a loaders cache"
echo "install: ok"

export XDG_DATA_DIRS="$prefix/share:/usr/share"
export GDK_PIXBUF_MODULE_FILE="$cache"

"$build/desktop/qvx_desktop_samples" "$files"
cp examples/sample.qvx "$files/sample.qvx"
cp examples/sample.qvx "$files/sample-without-extension"
for name in sample layers; do
    "$prefix/bin/qvx" convert --quiet "$files/$name.qvx" "$files/$name.png"
done

for file in "$files/sample.qvx" "$files/sample-without-extension" "$files/layers.qvx"; do
    type=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = image/x-qvx ] || fail "gio calls $file $type"
done
echo "gio: ok"

# A hang fails the check instead of stopping CI.
timeout 300 /usr/bin/python3 scripts/check-desktop-pixbuf.py "$files"

png_size() { # PNG: its width x height, from the header
    /usr/bin/python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%d x %d" % struct.unpack(">II", data[16:24]))' "$1"
}

# It turns the picture by the orientation option: 320 x 200 stands up.
timeout 60 gdk-pixbuf-thumbnailer -s 128 "$files/layers.qvx" "$work/layers-128.png"
[ "$(png_size "$work/layers-128.png")" = "80 x 128" ] ||
    fail "gdk-pixbuf-thumbnailer made a $(png_size "$work/layers-128.png") thumbnail"
echo "gdk-pixbuf-thumbnailer: ok"

# The entry's command on the hostile files: an error, not the memory.
/usr/bin/python3 - "$prefix/share/thumbnailers/gwqvx.thumbnailer" "$files" "$prefix/bin" <<'PY'
import os, resource, shlex, subprocess, sys
entry, files, bin_dir = sys.argv[1:]
line = next(l for l in open(entry) if l.startswith("Exec="))[len("Exec="):]
env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"])
for name in ("huge-canvas", "big-canvas"):
    values = {"%s": "128", "%u": "file://" + os.path.join(files, name + ".qvx"),
              "%o": os.path.join(files, name + "-entry.png")}
    argv = [values.get(word, word) for word in shlex.split(line)]
    if subprocess.run(argv, env=env, stderr=subprocess.DEVNULL, timeout=60).returncode == 0:
        sys.exit(f"check-desktop: the entry made a thumbnail of {name}.qvx")
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
if peak >= 256:
    sys.exit(f"check-desktop: the entry's command took {peak} MiB")
PY
echo "thumbnailer entry on hostile files: ok"

# tumbler in a private D-Bus session: RUN's own cache folder, data folders
# and loaders cache; it queues the files and waits for their thumbnails.
tumblerd=$(dpkg -L tumbler | grep '/tumblerd$' | head -n 1)
[ -x "$tumblerd" ] || fail "tumblerd not found"
tumbler_run() { # RUN DATA_DIRS MODULE_FILE LAYERS_SIZE: the thumbnail of layers.qvx is LAYERS_SIZE
    home="$work/home-$1"
    mkdir -p "$home"
    HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_DATA_DIRS="$2" GDK_PIXBUF_MODULE_FILE="$3" \
        PATH="$prefix/bin:$PATH" TUMBLERD="$tumblerd" FILES="$files" \
        dbus-run-session -- sh -eu -c '
        "$TUMBLERD" >"$HOME/tumblerd.log" 2>&1 &
        pid=$!
        trap "kill $pid 2>/dev/null || true" EXIT
        i=0
        until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
              --method org.freedesktop.DBus.NameHasOwner org.freedesktop.thumbnails.Thumbnailer1 |
              grep -q true; do
            i=$((i + 1)); [ $i -lt 100 ] || { echo "tumblerd did not start" >&2; exit 1; }
            sleep 0.1
        done
        gdbus call --session --dest org.freedesktop.thumbnails.Thumbnailer1 \
            --object-path /org/freedesktop/thumbnails/Thumbnailer1 \
            --method org.freedesktop.thumbnails.Thumbnailer1.Queue \
            "[\"file://$FILES/sample.qvx\", \"file://$FILES/layers.qvx\"]" \
            "[\"image/x-qvx\", \"image/x-qvx\"]" normal default 0 >/dev/null
        for name in sample layers; do
            sum=$(printf "%s" "file://$FILES/$name.qvx" | md5sum | cut -d" " -f1)
            i=0
            until [ -s "$HOME/cache/thumbnails/normal/$sum.png" ]; do
                i=$((i + 1))
                [ $i -lt 300 ] || { echo "tumbler made no thumbnail of $name.qvx" >&2; exit 1; }
                sleep 0.1
            done
            cp "$HOME/cache/thumbnails/normal/$sum.png" "$HOME/$name.png"
        done'
    [ "$(png_size "$work/home-$1/sample.png")" = "128 x 80" ] ||
        fail "tumbler ($1) made a $(png_size "$work/home-$1/sample.png") thumbnail of sample.qvx"
    [ "$(png_size "$work/home-$1/layers.png")" = "$4" ] ||
        fail "tumbler ($1) made a $(png_size "$work/home-$1/layers.png") thumbnail of layers.qvx"
}
# The entry: the prefix's data (MIME type and thumbnailer entry), the system's loaders alone.
# qvx thumbnail does not turn the picture by its EXIF orientation.
tumbler_run entry "$prefix/share:/usr/share" "$system_cache" "128 x 80"
echo "tumbler through the thumbnailer entry: ok"
# The loader: the prefix's MIME type without its thumbnailer entry.
mkdir -p "$work/mime-only"
ln -s "$prefix/share/mime" "$work/mime-only/mime"
tumbler_run loader "$work/mime-only:/usr/share" "$cache" "80 x 128"
echo "tumbler through the gdk-pixbuf loader: ok"
