# Compares what Krita and MyPaint made of our OpenRaster files with what
# gwqvx says the files hold (scripts/check-ora-editors.sh):
#   /usr/bin/python3 compare.py DIR
# For each DIR/NAME.ora: the layers (count, names, order, visibility,
# opacity, where their pixels lie) equal ours in both editors, and each
# editor's flattening, laid over white as our picture is, equals our
# DIR/NAME.png within the tolerance of the layer's blend mode. Prints the
# largest difference of every file in every editor; exits 1 on a mismatch.
import json
import os
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

import numpy
from PIL import Image

# The largest difference per channel each editor's flattening may show
# from our picture, by the blend mode of the file's top layer; None where
# the editor has no equivalent (reported only). The layers are written so
# that the standard compositing the editors do paints what our kernels
# paint over covered pixels (partial masks and opacity carried into the
# alpha, and into the colours for Dodge, Burn and Difference). What is
# left: Overlay, hard light and soft light differ by 2 because our kernels
# divide by 128 (and soft light truncates) where the editors divide by 255;
# Krita's hue is 3 levels from ours at most, its other colour modes 2.
# Luminance under a partial mask clips colours at another step than the
# standard model does (25 levels at most in the half-opacity file).
LIMITS = {
    #         Krita MyPaint
    0: (1, 1), 1: (1, 1), 2: (1, 1), 7: (1, 1), 8: (1, 1), 13: (1, 1), 14: (1, 1), 15: (1, 1),
    10: (2, 2), 11: (2, 2), 12: (2, 2),
    3: (3, 2), 4: (2, 2), 5: (2, 2), 6: (2, 2),
    9: (1, 1),  # Dissolve, its pixels chosen in the layer's alpha
    16: (None, 1),  # exclusion: Krita 5.1 reads svg:exclusion as normal
}
# The same files at half opacity with a soft transparency: one more level
# of rounding through the alpha.
HALF_LIMITS = dict(LIMITS)
HALF_LIMITS.update({k: (2, 2) for k in (0, 1, 2, 7, 8, 13, 14, 15)})
HALF_LIMITS[6] = (None, None)
HALF_LIMITS[16] = (None, 2)
# Whole stacks: the demo picture's Screen, Multiply and Overlay layers add
# their roundings up.
FILE_LIMITS = {"stack": (2, 2), "sample": (3, 2)}


def tolerance(editor, base, mode):
    if base in FILE_LIMITS:
        return FILE_LIMITS[base][0 if editor == "krita" else 1]
    if not base.startswith("mode-"):
        return None
    table = HALF_LIMITS if base.endswith("-half") else LIMITS
    limits = table.get(mode, (None, None))
    return limits[0] if editor == "krita" else limits[1]


def expected_layers(directory, base):
    """Our layers bottom first: name, visibility, opacity and the extent of
    their pixels on the canvas, from the .ora we wrote."""
    with zipfile.ZipFile(os.path.join(directory, base + ".ora")) as archive:
        image = ElementTree.fromstring(archive.read("stack.xml"))
        width, height = int(image.get("w")), int(image.get("h"))
        layers = []
        for node in image.find("stack"):
            pixels = numpy.array(Image.open(archive.open(node.get("src"))).convert("RGBA"))
            x, y = int(node.get("x")), int(node.get("y"))
            ys, xs = numpy.nonzero(pixels[:, :, 3])
            box = None
            if len(xs):
                box = [x + int(xs.min()), y + int(ys.min()), x + int(xs.max()) + 1,
                       y + int(ys.max()) + 1]
            layers.append({"name": node.get("name"), "visible": node.get("visibility") == "visible",
                           "opacity": round(float(node.get("opacity")) * 255), "box": box})
    layers.reverse()
    return width, height, layers


def clip(box, width, height):
    if box is None:
        return None
    left, top = max(box[0], 0), max(box[1], 0)
    right, bottom = min(box[2], width), min(box[3], height)
    return [left, top, right, bottom] if left < right and top < bottom else None


def over_white(path, width, height):
    rgba = numpy.array(Image.open(path).convert("RGBA"), dtype=numpy.float64)[:height, :width]
    alpha = rgba[:, :, 3:4] / 255.0
    return numpy.rint(rgba[:, :, :3] * alpha + 255.0 * (1.0 - alpha))


def check_layers(editor, base, report, width, height, ours, problems):
    seen = report["layers"]
    if (report["width"], report["height"]) != (width, height):
        problems.append(f"{editor} {base}: canvas {report['width']} x {report['height']}")
    if len(seen) != len(ours):
        problems.append(f"{editor} {base}: {len(seen)} layers, we wrote {len(ours)}")
        return
    for index, (mine, theirs) in enumerate(zip(ours, seen)):
        opacity = theirs["opacity"] if editor == "krita" else round(theirs["opacity"] * 255)
        box = theirs["bounds"] if editor == "krita" else theirs["extent"]
        for what, a, b in (("name", mine["name"], theirs["name"]),
                           ("visibility", mine["visible"], theirs["visible"]),
                           ("opacity", mine["opacity"], opacity),
                           ("extent", clip(mine["box"], width, height), clip(box, width, height))):
            if a != b:
                problems.append(f"{editor} {base}: layer {index} {what} {b!r}, ours {a!r}")


def main():
    directory = sys.argv[1]
    problems = []
    bases = sorted(n[:-4] for n in os.listdir(directory) if n.endswith(".ora"))
    print(f"{'file':<16} {'top mode':<12} {'Krita':>6} {'MyPaint':>8}   largest difference "
          "per channel from our picture (pixels above 1)")
    for base in bases:
        width, height, ours = expected_layers(directory, base)
        with open(os.path.join(directory, base + ".layers.json")) as f:
            records = [r for r in json.load(f)[0]["layers"] if r["kind"] == "raster"]
        top_mode = records[-1]["blend_mode_code"]
        picture = numpy.array(Image.open(os.path.join(directory, base + ".png")).convert("RGB"),
                              dtype=numpy.float64)
        cells = []
        for editor in ("krita", "mypaint"):
            with open(os.path.join(directory, f"{base}.{editor}.json")) as f:
                check_layers(editor, base, json.load(f), width, height, ours, problems)
            flat = over_white(os.path.join(directory, f"{base}.{editor}.png"), width, height)
            difference = numpy.abs(flat - picture)
            largest = int(difference.max())
            above = int((difference.max(axis=2) > 1).sum())
            cells.append(f"{largest:>3} ({above})")
            limit = tolerance(editor, base, top_mode)
            if limit is not None and largest > limit:
                problems.append(f"{editor} {base}: flattening differs by {largest} (limit {limit})")
        name = records[-1]["blend_mode"] or str(top_mode)
        print(f"{base:<16} {name:<12} {cells[0]:>10} {cells[1]:>10}")
    for problem in problems:
        print("MISMATCH " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
