# Run inside Krita by kritarunner (scripts/check-ora-editors.sh):
#   kritarunner -s krita_probe -f main OUTDIR FILE.ora...
# For each OpenRaster file, what Krita makes of it: OUTDIR/NAME.krita.json
# with the canvas size and the layers bottom first (name, visibility,
# opacity 0..255, blend mode, the bounds of their pixels), and
# OUTDIR/NAME.krita.png, Krita's flattening.
import json
import os

from krita import InfoObject, Krita


def main(args):
    out_dir, paths = args[0], args[1:]
    app = Krita.instance()
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        doc = app.openDocument(path)
        doc.setBatchmode(True)
        doc.waitForDone()
        layers = []
        for node in doc.rootNode().childNodes():
            b = node.bounds()
            layers.append({"name": node.name(), "visible": bool(node.visible()),
                           "opacity": int(node.opacity()), "mode": node.blendingMode(),
                           "bounds": [b.x(), b.y(), b.x() + b.width(), b.y() + b.height()]})
        doc.exportImage(os.path.join(out_dir, name + ".krita.png"), InfoObject())
        with open(os.path.join(out_dir, name + ".krita.json"), "w") as f:
            json.dump({"width": doc.width(), "height": doc.height(), "layers": layers}, f)
        doc.close()
    return 0
