"""Opt-in: have Pillow's Image.open read QVX files without importing gwqvx.pillow.

``enable()`` writes gwqvx-pillow.pth beside the gwqvx package; the line in it
imports ``gwqvx_pillow_hook`` at start-up, which only puts a finder on
``sys.meta_path`` (it imports nothing else, so it works in a venv made with
--system-site-packages, where Debian's Pillow and NumPy join the path only
later). When a program imports PIL.Image, the finder lets the import finish
and then imports gwqvx.pillow, which registers the plugin.
"""

from __future__ import annotations

import os
from pathlib import Path

PTH_NAME = "gwqvx-pillow.pth"
PTH_LINE = "import gwqvx_pillow_hook; gwqvx_pillow_hook.install()\n"


def _site_folder() -> Path:
    return Path(__file__).resolve().parent.parent


def enable() -> str:
    folder = _site_folder()
    if not (folder / "gwqvx_pillow_hook.py").is_file():
        raise RuntimeError(f"gwqvx_pillow_hook.py is not installed in {folder}")
    path = folder / PTH_NAME
    path.write_text(PTH_LINE)
    return str(path)


def disable() -> str:
    path = _site_folder() / PTH_NAME
    if path.exists():
        os.remove(path)
    return str(path)
