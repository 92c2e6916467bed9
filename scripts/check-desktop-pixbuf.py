"""GdkPixbuf reads QVX files through the gwqvx loader module, as programs
built on it do: run by scripts/check-desktop.sh with XDG_DATA_DIRS and
GDK_PIXBUF_MODULE_FILE pointing at the installed MIME type and loaders
cache, on the folder of files it wrote (sample.qvx and layers.qvx beside
qvx convert's PNG of each, and the hostile files).

    /usr/bin/python3 scripts/check-desktop-pixbuf.py FOLDER
"""
import os
import resource
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

folder = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def path(name):
    return os.path.join(folder, name)


def pixels(pixbuf):
    """The pixel bytes, rows without their padding."""
    width, rowstride = pixbuf.get_width(), pixbuf.get_rowstride()
    row = width * pixbuf.get_n_channels()
    data = pixbuf.get_pixels()
    return b"".join(data[y * rowstride : y * rowstride + row] for y in range(pixbuf.get_height()))


def fed(data, piece=4000):
    """A pixbuf made by a loader fed `data` piece by piece, as viewers do."""
    loader = GdkPixbuf.PixbufLoader()
    for start in range(0, len(data), piece):
        loader.write(data[start : start + piece])
    loader.close()
    return loader.get_pixbuf()


def mean_difference(a, b):
    x, y = pixels(a), pixels(b)
    return sum(abs(p - q) for p, q in zip(x, y)) / len(x)


def raises(load, text):
    """`load` raises GLib.Error whose message holds `text`."""
    try:
        load()
    except GLib.Error as error:
        return text in error.message
    return False


formats = {f.get_name(): f for f in GdkPixbuf.Pixbuf.get_formats()}
check("qvx" in formats, "no qvx format among GdkPixbuf's formats")
check("qvx" in formats and formats["qvx"].get_mime_types() == ["image/x-qvx"], "qvx's MIME types")

# The picture: qvx convert's pixels, read whole and piece by piece.
for name, size in (("sample", (320, 200)), ("layers", (320, 200))):
    reference = GdkPixbuf.Pixbuf.new_from_file(path(name + ".png"))
    whole = GdkPixbuf.Pixbuf.new_from_file(path(name + ".qvx"))
    with open(path(name + ".qvx"), "rb") as f:
        pieces = fed(f.read())
    for how, pixbuf in (("whole", whole), ("fed", pieces)):
        check((pixbuf.get_width(), pixbuf.get_height()) == size, f"{name} {how}: size")
        check(pixbuf.get_n_channels() == 3 and not pixbuf.get_has_alpha(), f"{name} {how}: RGB")
        check(pixels(pixbuf) == pixels(reference), f"{name} {how}: pixels differ from qvx convert's")
    info = GdkPixbuf.Pixbuf.get_file_info(path(name + ".qvx"))
    check(info[0] is not None and info[0].get_name() == "qvx" and info[1:] == size,
          f"{name}: file info {info[1:]}")

# Size requests, each looking like the picture made smaller and the right
# way up: sample.qvx's stored 80 x 50 thumbnail serves 64 x 40, its picture
# 200 x 125; without a stored thumbnail, block averages of the picture serve
# requests at least twice smaller.
for name, width, height in (("sample", 64, 40), ("sample", 200, 125), ("layers", 128, 80),
                            ("layers", 40, 25)):
    small = GdkPixbuf.Pixbuf.new_from_file_at_size(path(name + ".qvx"), width, height)
    check((small.get_width(), small.get_height()) == (width, height), f"{name} at {width}: size")
    reference = GdkPixbuf.Pixbuf.new_from_file(path(name + ".png"))
    scaled = reference.scale_simple(width, height, GdkPixbuf.InterpType.BILINEAR)
    difference = mean_difference(small, scaled)
    check(difference < 6, f"{name} at {width}: not the picture")
    check(mean_difference(small, scaled.flip(False)) > 2 * difference,
          f"{name} at {width}: upside down")

# The options a viewer reads.
layers = GdkPixbuf.Pixbuf.new_from_file(path("layers.qvx"))
check(layers.get_option("x-dpi") == "300" and layers.get_option("y-dpi") == "300",
      f"layers: dpi {layers.get_option('x-dpi')} {layers.get_option('y-dpi')}")
check(layers.get_option("orientation") == "6", f"layers: orientation {layers.get_option('orientation')}")
turned = layers.apply_embedded_orientation()
check((turned.get_width(), turned.get_height()) == (200, 320), "layers: not turned")
sample = GdkPixbuf.Pixbuf.new_from_file(path("sample.qvx"))
check(sample.get_option("x-dpi") == "72" and sample.get_option("orientation") is None,
      f"sample: options {sample.get_options()}")

# Damaged files: cut short anywhere (the last cut 8 bytes short, inside the
# last channel's data), a GLib.Error with the library's reason.
for name in ("sample", "layers"):
    with open(path(name + ".qvx"), "rb") as f:
        data = f.read()
    for cut in (40, 100, 1000, len(data) // 2, len(data) - 8):
        cut_path = path(f"{name}-cut.qvx")
        with open(cut_path, "wb") as f:
            f.write(data[:cut])
        check(raises(lambda: GdkPixbuf.Pixbuf.new_from_file(cut_path), "Could not read QVX image"),
              f"{name} cut at {cut}: no error")
        check(raises(lambda: fed(data[:cut]), "Could not read QVX image"),
              f"{name} cut at {cut}, fed: no error")
        check(raises(lambda: GdkPixbuf.Pixbuf.new_from_file_at_size(cut_path, 32, 32),
                     "Could not read QVX image"), f"{name} cut at {cut}, at size: no error")

# Hostile files: a huge canvas fails on opening, a large one within the
# pixel limit when its decode would pass the memory limit; the size alone
# is told without decoding. Neither takes the memory.
for name in ("huge-canvas", "big-canvas"):
    check(raises(lambda: GdkPixbuf.Pixbuf.new_from_file(path(name + ".qvx")), "too large"),
          f"{name}: no error")
    check(raises(lambda: GdkPixbuf.Pixbuf.new_from_file_at_size(path(name + ".qvx"), 128, 128),
                 "too large"), f"{name} at size: no error")
info = GdkPixbuf.Pixbuf.get_file_info(path("big-canvas.qvx"))
check(info[1:] == (16384, 16384), f"big-canvas: file info {info[1:]}")
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
check(peak < 256, f"peak resident size {peak} MiB")

if failures:
    for failure in failures:
        print("check-desktop-pixbuf:", failure, file=sys.stderr)
    sys.exit(1)
print(f"GdkPixbuf: ok (peak resident size {peak} MiB)")
