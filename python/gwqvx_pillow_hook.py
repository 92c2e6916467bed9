"""Start-up hook of gwqvx's opt-in Pillow autoload (python3 -m gwqvx.pillow --enable-autoload).

Imported from a .pth line, before the whole of sys.path is set: it imports
nothing but the standard library's importlib and sys. When PIL.Image has been
imported, it imports gwqvx.pillow, which registers the QVX plugin.
"""

import importlib.abc
import sys

_TARGET = "PIL.Image"


class _Loader(importlib.abc.Loader):
    def __init__(self, loader):
        self._loader = loader

    def create_module(self, spec):
        return self._loader.create_module(spec)

    def exec_module(self, module):
        self._loader.exec_module(module)
        try:
            import gwqvx.pillow  # noqa: F401  registers the plugin
        except ImportError as error:  # no NumPy or no library: Pillow still works
            sys.stderr.write(f"gwqvx: the QVX plugin is not loaded: {error}\n")


class _Finder(importlib.abc.MetaPathFinder):
    def find_spec(self, name, path, target=None):
        if name != _TARGET:
            return None
        sys.meta_path.remove(self)
        import importlib.util

        spec = importlib.util.find_spec(name)
        if spec is None or spec.loader is None:
            return None
        spec.loader = _Loader(spec.loader)
        return spec


def install():
    if _TARGET in sys.modules:
        import gwqvx.pillow  # noqa: F401
        return
    if not any(isinstance(finder, _Finder) for finder in sys.meta_path):
        sys.meta_path.insert(0, _Finder())
