"""Shared fixtures: the files the tests read and the qvx tool that makes
reference PNGs, both from the build tree (GWQVX_BUILD, by default build/ of
the source tree). scripts/check-python.sh sets GWQVX_LIBRARY to the build's
library; a run without it uses the same."""

import os
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("GWQVX_BUILD", ROOT / "build"))
SAMPLE = ROOT / "examples" / "sample.qvx"

if "GWQVX_LIBRARY" not in os.environ and (BUILD / "libgwqvx.so").exists():
    os.environ["GWQVX_LIBRARY"] = str(BUILD / "libgwqvx.so")


def _tool(name: str) -> Path:
    path = BUILD / name
    if not path.exists():
        pytest.fail(f"{path} is missing: make build, then "
                    f"cmake --build {BUILD} --target qvx qvx_python_files")
    return path


@pytest.fixture(scope="session")
def files(tmp_path_factory) -> Path:
    """The folder qvx_python_files wrote: exif.qvx, big-0..3.qvx, mixed/."""
    folder = os.environ.get("GWQVX_TEST_FILES")
    if folder:
        return Path(folder)
    out = tmp_path_factory.mktemp("qvx")
    subprocess.run([str(_tool("python/qvx_python_files")), str(out)], check=True)
    return out


@pytest.fixture(scope="session")
def qvx_tool() -> Path:
    return _tool("tools/qvx")


@pytest.fixture(scope="session")
def sample() -> Path:
    return SAMPLE


@pytest.fixture(scope="session")
def reference(qvx_tool, tmp_path_factory):
    """reference(path, command="convert") -> the RGB or RGBA array that
    `qvx COMMAND path out.png` writes, read with Pillow."""
    import numpy as np
    from PIL import Image

    out_dir = tmp_path_factory.mktemp("png")
    made = {}

    def make(path, command="convert"):
        key = (str(path), command)
        if key not in made:
            out = out_dir / f"{len(made)}.png"
            subprocess.run([str(qvx_tool), command, str(path), str(out)], check=True,
                           stdout=subprocess.DEVNULL)
            with Image.open(out) as im:
                made[key] = np.asarray(im.convert("RGBA" if "A" in im.mode else "RGB"))
        return made[key]

    return make


def pytest_report_header(config):
    return [f"gwqvx library: {os.environ.get('GWQVX_LIBRARY', '(lookup)')}"]
