"""Pillow plugin for QVX files: ``import gwqvx.pillow`` and ``Image.open`` reads them.

    import gwqvx.pillow
    from PIL import Image
    with Image.open("picture.qvx") as im:
        im.save("picture.png")

Frame 0 is the whole picture (RGB, the canvas's size). Frames 1 to
``n_frames - 1`` are the file's raster layers, bottom first, each RGBA at its
own size (alpha from its transparency; a layer that stores no pixels is
transparent); ``im.seek(i)`` goes to one.

``im.info`` holds ``dpi``, ``exif`` (the raw EXIF data, so that
``im.getexif()`` works) and the creator texts the file has under "Title",
"Software", "Comment" and "Description". On a layer's frame it also holds
"layer_offset" ((left, top) of the layer on the canvas), "layer_name",
"layer_index" (the layer's index among all layers, ``gwqvx`` ``Layer.index``),
"blend_mode", "opacity" and "visible".

When the layers' records cannot be read, the picture is the only frame and
``im.info["layers_error"]`` says why. A damaged QVX file raises OSError with the library's reason (its
``__cause__`` is the ``gwqvx.Error``); a file that is not QVX is left to the
other plugins. The limits are ``gwqvx.DEFAULT_LIMITS``; set
``gwqvx.pillow.LIMITS`` to change them.

``python3 -m gwqvx.pillow --enable-autoload`` makes every ``Image.open`` of
this Python read QVX files without importing the plugin first
(``--disable-autoload`` undoes it).
"""

from __future__ import annotations

from typing import Optional

import numpy as np
from PIL import Image, ImageFile

import gwqvx

MAGIC = b"Marquelleworks Image File\n\x1a"
FORMAT = "QVX"
MIME = "image/x-qvx"
LIMITS: gwqvx.Limits = gwqvx.DEFAULT_LIMITS

_LAYER_KEYS = ("layer_offset", "layer_name", "layer_index", "blend_mode", "opacity", "visible")


def _accept(prefix: bytes) -> bool:
    # Pillow hands over the first 16 bytes; a shorter file that starts as
    # QVX does is a damaged QVX file.
    length = min(len(prefix), len(MAGIC))
    return length >= 8 and prefix[:length] == MAGIC[:length]


def _os_error(error: gwqvx.Error) -> OSError:
    failure = OSError(f"cannot read QVX file: {error}")
    failure.__cause__ = error
    return failure


class QvxImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = "QVX layered raster image"
    # The file stays open after load(): seek() reads it again for a layer.
    _close_exclusive_fp_after_loading = False

    def _open(self) -> None:
        try:
            self._qvx = gwqvx.open(self.fp, LIMITS)
        except gwqvx.Error as error:
            raise _os_error(error) from error
        info = self._qvx.info
        try:
            self._layers = self._qvx.raster_layers
        except gwqvx.Error as error:
            # The picture may still decode (a stored composite): it stays
            # frame 0, the reason the layers are missing in info.
            self._layers = []
            self.info["layers_error"] = str(error)
        self._frame = 0
        # Pillow's load() drops self.fp; seek() gives it back.
        self._fp = self.fp
        dpi = info.dpi
        if dpi and dpi[0] > 0 and dpi[1] > 0:
            self.info["dpi"] = dpi
        if info.exif:
            self.info["exif"] = info.exif
        for key, text in (
            ("Title", info.title),
            ("Software", info.software),
            ("Comment", info.comment),
            ("Description", info.description),
        ):
            if text:
                self.info[key] = text
        self._show_frame(0)

    @property
    def n_frames(self) -> int:
        return 1 + len(self._layers)

    @property
    def is_animated(self) -> bool:
        return len(self._layers) > 0

    def seek(self, frame: int) -> None:
        if not self._seek_check(frame):
            return
        self.fp = self._fp
        self._show_frame(frame)

    def tell(self) -> int:
        return self._frame

    def _show_frame(self, frame: int) -> None:
        self._frame = frame
        for key in _LAYER_KEYS:
            self.info.pop(key, None)
        self.im = None
        if frame == 0:
            self.mode = "RGB"
            self._size = self._qvx.info.size
        else:
            layer = self._layers[frame - 1]
            self.mode = "RGBA"
            self._size = layer.size
            self.info.update(
                layer_offset=layer.position,
                layer_name=layer.name,
                layer_index=layer.index,
                blend_mode=layer.blend_mode,
                opacity=layer.opacity,
                visible=layer.visible,
            )
        if self._size[0] == 0 or self._size[1] == 0:
            self.im = Image.core.new(self.mode, self._size)
            self.tile = []
        else:
            self.tile = [("gwqvx", (0, 0) + self._size, 0, (self._qvx, frame))]

    def __exit__(self, *args) -> None:
        try:
            super().__exit__(*args)
        finally:
            self._release()

    def close(self) -> None:
        self._release()
        super().close()

    def _release(self) -> None:
        qvx: Optional[gwqvx.QvxFile] = getattr(self, "_qvx", None)
        if qvx is not None:
            qvx.close()


class QvxDecoder(ImageFile.PyDecoder):
    """Decodes a frame of a QVX file: the picture (0) or a raster layer."""

    _pulls_fd = True

    def decode(self, buffer):
        qvx, frame = self.args
        try:
            if frame == 0:
                pixels = qvx.image()
            else:
                layer = qvx.raster_layers[frame - 1]
                try:
                    pixels = layer.image()
                except gwqvx.AbsentError:  # the layer stores no pixels
                    width, height = layer.size
                    pixels = np.zeros((height, width, 4), np.uint8)
        except gwqvx.Error as error:
            raise _os_error(error) from error
        height, width = pixels.shape[:2]
        if (width, height) != (self.state.xsize, self.state.ysize):
            raise OSError(
                f"cannot read QVX file: frame {frame} decoded as {width}x{height}, "
                f"not {self.state.xsize}x{self.state.ysize}"
            )
        self.set_as_raw(pixels.tobytes())  # Pillow's raw decoder takes bytes only
        return -1, 0


def register() -> None:
    """Registers the plugin with Pillow (importing this module does it)."""
    Image.register_open(FORMAT, QvxImageFile, _accept)
    Image.register_decoder("gwqvx", QvxDecoder)
    Image.register_extensions(FORMAT, [".qvx"])
    Image.register_mime(FORMAT, MIME)


register()


def _main(argv=None) -> int:
    import argparse

    from . import _autoload

    parser = argparse.ArgumentParser(prog="python3 -m gwqvx.pillow", description=__doc__.split("\n")[0])
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--enable-autoload", action="store_true",
                       help="have Image.open read QVX files in this Python without importing gwqvx.pillow")
    group.add_argument("--disable-autoload", action="store_true", help="undo --enable-autoload")
    args = parser.parse_args(argv)
    path = _autoload.enable() if args.enable_autoload else _autoload.disable()
    print(("wrote " if args.enable_autoload else "removed ") + path)
    return 0


if __name__ == "__main__":
    raise SystemExit(_main())
