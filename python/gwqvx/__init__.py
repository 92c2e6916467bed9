"""gwqvx: read QVX layered raster images into NumPy arrays.

    import gwqvx
    with gwqvx.open("picture.qvx") as qvx:
        print(qvx.info.width, qvx.info.height, len(qvx.layers))
        pixels = qvx.image()            # height x width x 3, uint8

``gwqvx.open`` takes a path, the file's bytes, or a binary file object. The
picture, the thumbnail and the frame come as NumPy arrays (rows top-down,
C-contiguous, uint8); ``layers`` lists every layer with its properties, and
each raster layer gives its pixels with alpha and its mask. Failures raise
``gwqvx.Error`` (with the library's code, name, text and the file offset
where reading stopped). Decodes release the GIL: threads decoding different
files run at once.

Importing ``gwqvx.pillow`` lets Pillow's ``Image.open`` read QVX files.

The package loads the gwqvx shared library: the one $GWQVX_LIBRARY names,
else one next to the package, else the one found where it was installed,
else libgwqvx.so.1 through the system's loader.
"""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from typing import IO, Any, Dict, Iterator, List, Optional, Tuple, Union

import numpy as np

from . import _gwqvx, _library

__all__ = [
    "open",
    "QvxFile",
    "Info",
    "Layer",
    "Limits",
    "Error",
    "FormatError",
    "LimitError",
    "AbsentError",
    "NotRasterError",
    "DEFAULT_LIMITS",
    "NO_LIMITS",
    "exif_tags",
    "library_path",
    "library_version",
]

__version__ = "1.0.0"

library_path: str = _library.load(_gwqvx)
"""The path of the shared library in use."""


def library_version() -> Tuple[int, int, int]:
    """The loaded library's version as (major, minor, patch)."""
    packed = _gwqvx.library_version()
    return (packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF)


# Errors ---------------------------------------------------------------------


class Error(Exception):
    """A call of the gwqvx library failed.

    Attributes:
        code: the library's error code (202, 331, 703...).
        name: the code's name ("ERR_READ", "ERR_BAD_FILE", "ERR_LIMIT"...).
        text: what went wrong, in a few English words.
        offset: the file position reached when reading stopped, or None.
        block: the id of the last block begun, or None.
        block_offset: where that block's header starts, or None.
        from_file: True when the file's data caused the failure, not the
            caller's arguments.
    """

    def __init__(
        self,
        code: int,
        name: str,
        text: str,
        block: int = -1,
        block_offset: int = -1,
        offset: int = -1,
        from_file: bool = False,
    ) -> None:
        self.code = code
        self.name = name
        self.text = text
        self.block: Optional[int] = block if block >= 0 else None
        self.block_offset: Optional[int] = block_offset if block_offset >= 0 else None
        self.offset: Optional[int] = offset if offset >= 0 else None
        self.from_file = from_file
        message = f"{text} ({name}, code {code}"
        if self.offset is not None:
            message += f", at offset {self.offset}"
        message += ")"
        super().__init__(message)

    def __reduce__(self):  # picklable, for worker processes
        return (
            type(self),
            (
                self.code,
                self.name,
                self.text,
                -1 if self.block is None else self.block,
                -1 if self.block_offset is None else self.block_offset,
                -1 if self.offset is None else self.offset,
                self.from_file,
            ),
        )


class FormatError(Error):
    """The file is not a QVX file, is damaged, or holds what the library does
    not support (codes ERR_READ, ERR_BAD_FILE, ERR_NOT_SUPPORTED, ERR_ENCODED
    and ERR_SEEK)."""


class LimitError(Error):
    """The picture exceeds the limits given to ``open`` (ERR_LIMIT)."""


class AbsentError(Error, LookupError):
    """The file holds no such item: no thumbnail, no frame (ERR_ABSENT)."""


class NotRasterError(Error):
    """The layer holds no pixels: a vector or adjustment layer (ERR_NOT_RASTER)."""


_ERROR_CLASSES = {
    202: FormatError,
    208: FormatError,
    331: FormatError,
    650: FormatError,
    704: FormatError,
    703: LimitError,
    700: AbsentError,
    701: NotRasterError,
}


def _make_error(code, name, text, block, block_offset, offset, from_file) -> Error:
    return _ERROR_CLASSES.get(code, Error)(code, name, text, block, block_offset, offset, from_file)


_gwqvx.set_error_factory(_make_error)


# Options --------------------------------------------------------------------


@dataclass(frozen=True)
class Limits:
    """Limits on what a file may make the library allocate; 0 for none.

    A file whose canvas, composite, thumbnail or layer exceeds one of them
    raises ``LimitError`` before anything large is allocated for it.

    The defaults (``DEFAULT_LIMITS``, the same as the ``qvx`` tool's) fit
    every picture a person paints and keep a hostile file from taking the
    machine's memory:

    * ``max_pixels`` = 2**28 = 268,435,456 (width times height),
    * ``max_memory`` = 4 GiB (bytes one decode may allocate at once, its
      output included),
    * ``max_width`` = ``max_height`` = 0 (none beyond the pixel limit),
    * ``max_threads`` = 0 (the library chooses how many threads one decode
      uses; 1 keeps each decode on its calling thread, the best choice when
      your own threads or processes decode many files at once).
    """

    max_width: int = 0
    max_height: int = 0
    max_pixels: int = 1 << 28
    max_memory: int = 4 << 30
    max_threads: int = 0

    def _args(self) -> Tuple[int, int, int, int, int]:
        values = (self.max_width, self.max_height, self.max_pixels, self.max_memory, self.max_threads)
        for value in values:
            if not isinstance(value, int) or value < 0:
                raise ValueError(f"gwqvx limits must be integers of 0 or more, not {value!r}")
        if values[0] > 0xFFFFFFFF or values[1] > 0xFFFFFFFF or values[4] > 0xFFFFFFFF:
            raise ValueError("gwqvx: max_width, max_height and max_threads must fit 32 bits")
        return values


DEFAULT_LIMITS = Limits()
NO_LIMITS = Limits(0, 0, 0, 0, 0)


# Descriptions ---------------------------------------------------------------

_UNITS = {1: "inch", 2: "centimetre"}
_COMPRESSIONS = {0: "none", 1: "run-length", 2: "deflate"}
_COLOUR_MODELS = {0: "rgb", 1: "grey", 2: "indexed"}
_LAYER_KINDS = {0: "raster", 1: "vector", 2: "adjustment"}


def _text(raw: bytes) -> str:
    """A creator text or layer name: UTF-8 when it is, else Windows-1252."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


@dataclass(frozen=True)
class Info:
    """What a QVX file says about itself.

    ``resolution`` is (x, y) pixels per ``resolution_unit`` ("inch",
    "centimetre", or the file's own code as a string); ``dpi`` is the same in
    pixels per inch, or None for an unknown unit. ``compression`` and
    ``colour_model`` are names ("none", "run-length", "deflate"; "rgb",
    "grey", "indexed"). The creator texts are str; ``exif`` is the raw EXIF
    data ("Exif\\0\\0" and the TIFF-layout data after it, as a JPEG APP1
    segment holds it) or None, and ``exif_tags`` the same as a dict of tag
    names to values (parsed by Pillow).
    """

    width: int
    height: int
    depth: int
    resolution: Tuple[float, float]
    resolution_unit: str
    compression: str
    colour_model: str
    layer_count: int
    format_version: int
    stores_composite: bool
    stores_thumbnail: bool
    title: str
    software: str
    comment: str
    description: str
    creator_numbers: Tuple[int, int, int, int]
    exif: Optional[bytes] = field(repr=False, default=None)

    @property
    def size(self) -> Tuple[int, int]:
        """(width, height), as Pillow gives sizes."""
        return (self.width, self.height)

    @property
    def dpi(self) -> Optional[Tuple[float, float]]:
        if self.resolution_unit == "inch":
            return self.resolution
        if self.resolution_unit == "centimetre":
            return (self.resolution[0] * 2.54, self.resolution[1] * 2.54)
        return None

    @property
    def exif_tags(self) -> Dict[str, Any]:
        return exif_tags(self.exif)


def exif_tags(exif: Optional[bytes]) -> Dict[str, Any]:
    """Raw EXIF data as a dict of tag names to values: the first image's tags,
    with the EXIF directory's tags among them, and the GPS directory's under
    "GPSInfo" as a dict of its own. Tags without a known name keep their
    number. Parsed by Pillow; {} for None."""
    if not exif:
        return {}
    from PIL import ExifTags, Image

    parsed = Image.Exif()
    parsed.load(exif)
    names = ExifTags.TAGS
    tags: Dict[str, Any] = {}
    for tag, value in parsed.items():
        if tag in (0x8769, 0x8825):  # the EXIF and GPS directories' offsets
            continue
        tags[names.get(tag, tag)] = value
    for tag, value in parsed.get_ifd(0x8769).items():
        tags[names.get(tag, tag)] = value
    gps = parsed.get_ifd(0x8825)
    if gps:
        tags["GPSInfo"] = {ExifTags.GPSTAGS.get(tag, tag): value for tag, value in gps.items()}
    return tags


class Layer:
    """One layer as the file describes it (``QvxFile.layers``, bottom first).

    Properties: ``index`` (0 = bottom), ``name``, ``kind`` ("raster",
    "vector", "adjustment"), ``type`` (the file's code), ``blend_mode`` (its
    name: "normal", "multiply"...; ``blend_mode_code`` the stored number),
    ``opacity`` (0..255), ``visible``, ``transparency_protected``,
    ``link_group``, ``has_transparency``, ``has_mask``, ``mask_disabled``,
    ``mask_linked``, ``image_rect`` and ``mask_rect`` ((left, top, right,
    bottom) in canvas pixels, right and bottom exclusive),
    ``mask_outside_visible``, ``blend_ranges`` (for each channel stored, a
    (source, destination) pair of four levels) and ``adjustment_type``.

    ``image()`` decodes a raster layer's pixels, ``mask()`` its layer mask.
    """

    def __init__(self, owner: "QvxFile", fields: Dict[str, Any]) -> None:
        self._owner = owner
        self.index: int = fields["index"]
        self.name: str = _text(fields["name"])
        self.kind: str = _LAYER_KINDS.get(fields["kind"], str(fields["kind"]))
        self.type: int = fields["type"]
        self.blend_mode_code: int = fields["blend_mode"]
        self.blend_mode: str = fields["blend_mode_name"] or str(fields["blend_mode"])
        self.opacity: int = fields["opacity"]
        self.visible: bool = fields["visible"]
        self.transparency_protected: bool = fields["transparency_protected"]
        self.link_group: int = fields["link_group"]
        self.has_transparency: bool = fields["has_transparency"]
        self.has_mask: bool = fields["has_mask"]
        self.mask_disabled: bool = fields["mask_disabled"]
        self.mask_linked: bool = fields["mask_linked"]
        self.image_rect: Tuple[int, int, int, int] = fields["image_rect"]
        self.mask_rect: Tuple[int, int, int, int] = fields["mask_rect"]
        self.mask_outside_visible: bool = fields["mask_outside_visible"]
        self.blend_ranges = fields["blend_ranges"]
        self.adjustment_type: int = fields["adjustment_type"]

    @property
    def is_raster(self) -> bool:
        return self.kind == "raster"

    @property
    def position(self) -> Tuple[int, int]:
        """(left, top) of the layer's pixels on the canvas."""
        return (self.image_rect[0], self.image_rect[1])

    @property
    def size(self) -> Tuple[int, int]:
        """(width, height) of the layer's pixels."""
        return (
            max(0, self.image_rect[2] - self.image_rect[0]),
            max(0, self.image_rect[3] - self.image_rect[1]),
        )

    def image(self, alpha: bool = True) -> np.ndarray:
        """The layer's pixels, height x width x 4 (RGBA, alpha from its
        transparency, 255 without one; 3 channels with ``alpha=False``), at
        ``position`` on the canvas. Raises NotRasterError for a vector or
        adjustment layer, AbsentError for a raster layer that stores no
        pixels."""
        array, _, _ = self._owner._native().decode_layer(self.index, alpha)
        return array

    def mask(self) -> Optional[np.ndarray]:
        """The layer mask, height x width uint8 at ``mask_rect``, or None when
        the layer has none."""
        got = self._owner._native().decode_layer_mask(self.index)
        return None if got is None else got[0]

    def __repr__(self) -> str:
        return (
            f"<gwqvx.Layer {self.index} {self.name!r} {self.kind} {self.blend_mode} "
            f"opacity={self.opacity} rect={self.image_rect}>"
        )


# Files ----------------------------------------------------------------------

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, IO[bytes]]


class QvxFile:
    """An open QVX file (made by ``gwqvx.open``); a context manager.

    Opening reads the file's description and its layers' records; each
    decode reads the file again. Use one object from one thread at a time
    (calls from several threads on one object wait for each other); open
    the file once per thread to decode in parallel.
    """

    def __init__(self, native: "_gwqvx.File", name: Optional[str] = None) -> None:
        self._file = native
        self.name = name
        fields = native.info()
        unit = fields["resolution_unit"]
        self.info = Info(
            width=fields["width"],
            height=fields["height"],
            depth=fields["depth"],
            resolution=(fields["x_resolution"], fields["y_resolution"]),
            resolution_unit=_UNITS.get(unit, str(unit)),
            compression=_COMPRESSIONS.get(fields["compression"], str(fields["compression"])),
            colour_model=_COLOUR_MODELS.get(fields["colour_model"], str(fields["colour_model"])),
            layer_count=fields["layer_count"],
            format_version=fields["format_version"],
            stores_composite=fields["stores_composite"],
            stores_thumbnail=fields["stores_thumbnail"],
            title=_text(fields["title"]),
            software=_text(fields["software"]),
            comment=_text(fields["comment"]),
            description=_text(fields["description"]),
            creator_numbers=fields["creator_numbers"],
            exif=native.exif_bytes() if fields["exif_present"] else None,
        )
        self._layers: Optional[List[Layer]] = None

    def _native(self) -> "_gwqvx.File":
        return self._file

    @property
    def layers(self) -> List[Layer]:
        """Every layer's description, bottom first (read from the records on
        the first use; raises Error when they are damaged). A file may hold
        fewer records than ``info.layer_count`` says."""
        if self._layers is None:
            layers = []
            for index in range(self.info.layer_count):
                try:
                    layers.append(Layer(self, self._file.layer(index)))
                except Error as error:
                    if error.code == 101 and not error.from_file:  # no record of that index
                        break
                    raise
            self._layers = layers
        return self._layers

    def image(self, alpha: bool = False) -> np.ndarray:
        """The whole picture (the stored composite, or the layers flattened),
        height x width x 3 uint8 (x 4 with ``alpha=True``, alpha 255)."""
        return self._file.decode(_gwqvx.ITEM_PICTURE, alpha)

    def thumbnail(self, alpha: bool = False) -> np.ndarray:
        """The stored thumbnail, as ``image()`` gives the picture. Raises
        AbsentError when the file stores none."""
        return self._file.decode(_gwqvx.ITEM_THUMBNAIL, alpha)

    def frame(self, alpha: bool = True) -> np.ndarray:
        """The top layer placed on the canvas, height x width x 4 with its
        transparency as alpha. Raises AbsentError when there is none."""
        return self._file.decode(_gwqvx.ITEM_FRAME, alpha)

    @property
    def raster_layers(self) -> List[Layer]:
        return [layer for layer in self.layers if layer.is_raster]

    def close(self) -> None:
        """Frees the file; later calls raise ValueError. Closing twice is fine."""
        self._file.close()

    @property
    def closed(self) -> bool:
        return self._file.closed

    def __enter__(self) -> "QvxFile":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __iter__(self) -> Iterator[Layer]:
        return iter(self.layers)

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"{self.info.width}x{self.info.height}"
        return f"<gwqvx.QvxFile {self.name or ''!s} {state} layers={self.info.layer_count}>"


def open(source: Source, limits: Limits = DEFAULT_LIMITS, **overrides: int) -> QvxFile:
    """Opens a QVX file and reads its description and layer records.

    Args:
        source: a path (str or os.PathLike), the file's bytes (bytes,
            bytearray, memoryview; copied unless bytes), or a binary file
            object with read() (or readinto()) and seek(), read through the
            library's stream callbacks (it must stay open while the file is
            used).
        limits: a ``gwqvx.Limits``; the default is ``DEFAULT_LIMITS``
            (2**28 pixels, 4 GiB for one decode, as the ``qvx`` tool);
            ``gwqvx.NO_LIMITS`` turns them off.
        **overrides: single limits to change, e.g. ``max_pixels=10_000_000``.

    Returns:
        A ``QvxFile``: ``info``, ``layers``, ``image()``, ``thumbnail()``,
        ``frame()``, ``close()``; use it in a ``with`` block.

    Raises:
        gwqvx.Error (FormatError for a damaged or foreign file, LimitError
        past a limit), carrying the code, name, text and offset;
        TypeError for a source of another kind.

    Example:
        >>> with gwqvx.open("picture.qvx") as qvx:
        ...     rgb = qvx.image()       # (height, width, 3) uint8
        ...     for layer in qvx.raster_layers:
        ...         rgba = layer.image()
    """
    if overrides:
        fields = {name: getattr(limits, name) for name in Limits.__dataclass_fields__}
        unknown = set(overrides) - set(fields)
        if unknown:
            raise TypeError(f"gwqvx.open: unknown limits {sorted(unknown)}")
        fields.update(overrides)
        limits = Limits(**fields)
    args = limits._args()
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        raw = os.fsencode(path)
        if b"\0" in raw:
            raise ValueError("gwqvx.open: the path holds a zero byte")
        return QvxFile(_gwqvx.File.open_path(raw, *args), name=str(path))
    if isinstance(source, bytes):
        return QvxFile(_gwqvx.File.open_memory(source, *args))
    if isinstance(source, (bytearray, memoryview)):
        return QvxFile(_gwqvx.File.open_memory(bytes(source), *args))
    if hasattr(source, "read") and hasattr(source, "seek"):
        name = getattr(source, "name", None)
        native = None
        if _gwqvx.can_stream():
            try:
                native = _gwqvx.File.open_stream(source, *args)
            except FormatError as error:
                if error.code != 650:  # a library that cannot read streams reads the bytes
                    raise
        if native is None:
            source.seek(0)
            native = _gwqvx.File.open_memory(bytes(source.read()), *args)
        return QvxFile(native, name=name if isinstance(name, str) else None)
    raise TypeError(
        "gwqvx.open takes a path, bytes or a binary file object, not " + type(source).__name__
    )
