# What MyPaint's document library (Debian's mypaint, /usr/lib/mypaint) makes
# of OpenRaster files, composited with 8-bit sRGB values as Krita and gwqvx
# do rather than in linear light:
#   /usr/bin/python3 mypaint_probe.py OUTDIR FILE.ora...
# For each file: OUTDIR/NAME.mypaint.json with the layers bottom first
# (name, visibility, opacity, blend mode, the extent of their pixels on the
# canvas) and OUTDIR/NAME.mypaint.png, MyPaint's flattening of the canvas.
import json
import os
import sys

sys.path.insert(0, "/usr/lib/mypaint")

import lib.eotf  # noqa: E402

lib.eotf.set_eotf(1.0)
lib.eotf.set_base_eotf(1.0)

import lib.document  # noqa: E402
import lib.mypaintlib  # noqa: E402
import numpy  # noqa: E402
from PIL import Image  # noqa: E402

MODES = {getattr(lib.mypaintlib, n): n[len("Combine"):].lower()
         for n in dir(lib.mypaintlib) if n.startswith("Combine")}


def extent(png, width, height):
    alpha = numpy.array(Image.open(png).convert("RGBA"))[:height, :width, 3]
    ys, xs = numpy.nonzero(alpha)
    if len(xs) == 0:
        return None
    return [int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1]


def probe(out_dir, path):
    name = os.path.splitext(os.path.basename(path))[0]
    doc = lib.document.Document(painting_only=True)
    doc.load(path)
    x, y, width, height = doc.get_frame()
    scratch = os.path.join(out_dir, name + ".mypaint-layer.png")
    layers = []
    for _, layer in doc.layer_stack.walk():
        layer.save_as_png(scratch, 0, 0, width, height)
        layers.append({"name": layer.name, "visible": bool(layer.visible),
                       "opacity": float(layer.opacity), "mode": MODES.get(layer.mode, layer.mode),
                       "extent": extent(scratch, width, height)})
    os.remove(scratch)
    layers.reverse()  # walk() goes from the top
    flat = os.path.join(out_dir, name + ".mypaint.png")
    doc.layer_stack.save_as_png(flat, 0, 0, width, height, render_background=False)
    Image.open(flat).convert("RGBA").crop((0, 0, width, height)).save(flat)
    with open(os.path.join(out_dir, name + ".mypaint.json"), "w") as f:
        json.dump({"width": width, "height": height, "layers": layers}, f)
    doc.cleanup()


def main():
    for path in sys.argv[2:]:
        probe(sys.argv[1], path)


if __name__ == "__main__":
    main()
