"""Builds gwqvx._gwqvx, the native half of the gwqvx package.

The extension needs only the library's public headers (gwqvx/api.h and
those it includes) and Debian's pybind11-dev: it loads the library itself at
run time. The headers come from $GWQVX_INCLUDE_DIR, from include/ beside
this file (a source distribution carries a copy there), or from the source
tree's include/ above it. The folder of an installed library to record for
the package's lookup comes from $GWQVX_LIBRARY_DIR or pkg-config.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent


def include_dir() -> str:
    for folder in (os.environ.get("GWQVX_INCLUDE_DIR"), HERE / "include", HERE.parent / "include"):
        if folder and (Path(folder) / "gwqvx" / "api.h").is_file():
            return str(folder)
    sys.exit("gwqvx: gwqvx/api.h not found; set GWQVX_INCLUDE_DIR to the folder that holds gwqvx/")


def pybind11_include() -> list:
    try:
        import pybind11

        return [pybind11.get_include()]
    except ImportError:
        return []  # Debian's pybind11-dev: /usr/include/pybind11


def library_dirs() -> list:
    dirs = [d for d in os.environ.get("GWQVX_LIBRARY_DIR", "").split(os.pathsep) if d]
    try:
        out = subprocess.run(["pkg-config", "--variable=libdir", "gwqvx"], capture_output=True,
                             text=True, check=False)
        if out.returncode == 0 and out.stdout.strip():
            dirs.append(out.stdout.strip())
    except OSError:
        pass
    return dirs


class BuildPy(build_py):
    """Writes gwqvx/_build_config.py: the library folders found at build time."""

    def run(self):
        super().run()
        target = Path(self.build_lib) / "gwqvx" / "_build_config.py"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text("# Written by setup.py.\nLIBRARY_DIRS = %r\n" % library_dirs())


class Sdist(sdist):
    """Carries the C interface's headers in include/ of the archive."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        source = Path(include_dir()) / "gwqvx"
        target = Path(base_dir) / "include" / "gwqvx"
        target.mkdir(parents=True, exist_ok=True)
        for header in sorted(source.glob("*.h")) + sorted(source.glob("*.hpp")):
            shutil.copy(header, target / header.name)


extension = Extension(
    "gwqvx._gwqvx",
    sources=["src/gwqvx_module.cpp"],
    include_dirs=[include_dir()] + pybind11_include(),
    extra_compile_args=["-std=c++17", "-fvisibility=hidden", "-Wno-missing-field-initializers"],
    libraries=["dl"],
    language="c++",
)

setup(ext_modules=[extension], cmdclass={"build_py": BuildPy, "sdist": Sdist})
