"""Finds the gwqvx shared library that the native module loads."""

from __future__ import annotations

import glob
import os
from pathlib import Path
from typing import List, Optional

SONAME = "libgwqvx.so.1"

_HERE = Path(__file__).resolve().parent


def _installed_dirs() -> List[Path]:
    """Folders where an installed library lies, best first.

    The build records the folder it found the library in (_build_config); a
    package that ``cmake --install`` placed in PREFIX/lib/python3/dist-packages
    finds PREFIX/lib and its multiarch folder above itself.
    """
    dirs: List[Path] = []
    try:
        from . import _build_config  # written by setup.py

        dirs += [Path(d) for d in _build_config.LIBRARY_DIRS]
    except ImportError:
        pass
    for parent in list(_HERE.parents)[:5]:
        if parent.name.startswith("lib"):
            dirs.append(parent)
            dirs += [Path(p) for p in sorted(glob.glob(str(parent / "*-linux-gnu")))]
    return dirs


def candidates() -> List[str]:
    """The paths tried, in order: $GWQVX_LIBRARY, next to the package, where
    it was installed, then the bare soname for the system's loader."""
    found: List[str] = []
    env = os.environ.get("GWQVX_LIBRARY")
    if env:
        return [env]
    for folder in [_HERE] + _installed_dirs():
        for name in (SONAME, "libgwqvx.so"):
            path = folder / name
            if path.exists():
                found.append(str(path))
    found.append(SONAME)
    return found


def load(native) -> str:
    """Loads the first library that loads; answers its path."""
    errors: List[str] = []
    for path in candidates():
        try:
            native.load(path)
            return path
        except RuntimeError as error:
            errors.append(str(error))
    hint = (
        "set GWQVX_LIBRARY to the path of libgwqvx.so.1 (a build tree's build/libgwqvx.so), "
        "or install the library"
    )
    raise ImportError("gwqvx: no usable library found (" + "; ".join(errors) + "); " + hint)


def loaded_path(native) -> Optional[str]:
    path = native.loaded_path()
    return path or None
