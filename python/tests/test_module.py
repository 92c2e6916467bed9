"""gwqvx.open and what it gives: arrays, descriptions, layers, errors, threads."""

import io
import struct
import subprocess
import sys
import threading
from pathlib import Path

import numpy as np
import pytest

import gwqvx


def decoded_files(files, sample):
    """The readable files of the test set with the reference made of them."""
    return [sample, files / "exif.qvx"] + sorted((files / "mixed").glob("*.qvx"))


def test_picture_equals_the_tools_png(files, sample, reference):
    compared = 0
    for path in decoded_files(files, sample):
        try:
            expected = reference(path)
        except subprocess.CalledProcessError:
            with pytest.raises(gwqvx.Error):
                with gwqvx.open(path) as qvx:
                    qvx.image()
            continue
        with gwqvx.open(path) as qvx:
            pixels = qvx.image()
        assert pixels.dtype == np.uint8 and pixels.flags["C_CONTIGUOUS"], path
        assert pixels.shape == expected.shape[:2] + (3,), path
        assert np.array_equal(pixels, expected[..., :3]), path
        compared += 1
    assert compared >= 10


def test_frame_equals_the_tools_png(sample, reference):
    with gwqvx.open(sample) as qvx:
        frame = qvx.frame()
        assert frame.shape == (qvx.info.height, qvx.info.width, 4)
    expected = reference(sample, "frame")
    assert np.array_equal(frame[..., : expected.shape[2]], expected)


@pytest.mark.parametrize("kind", ["path", "pathlib", "bytes", "bytearray", "memoryview", "file",
                                  "bytesio", "read-only"])
def test_every_source_gives_the_same_results(files, kind):
    path = files / "exif.qvx"
    data = path.read_bytes()

    class ReadOnly:  # read() and seek() only, no readinto()
        def __init__(self):
            self._inner = io.BytesIO(data)

        def read(self, count=-1):
            return self._inner.read(count)

        def seek(self, offset, whence=0):
            return self._inner.seek(offset, whence)

    source = {
        "path": str(path),
        "pathlib": path,
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview": memoryview(data),
        "bytesio": io.BytesIO(data),
        "read-only": ReadOnly(),
    }.get(kind)
    if kind == "file":
        source = open(path, "rb")
    with gwqvx.open(path) as expected, gwqvx.open(source) as qvx:
        assert qvx.info == expected.info
        assert np.array_equal(qvx.image(), expected.image())
        assert np.array_equal(qvx.thumbnail(), expected.thumbnail())
        assert np.array_equal(qvx.frame(), expected.frame())
        for layer, twin in zip(qvx.layers, expected.layers):
            assert vars(layer).keys() == vars(twin).keys()
            if layer.is_raster:
                assert np.array_equal(layer.image(), twin.image())
    if kind == "file":
        source.close()


def test_info_and_exif(files):
    with gwqvx.open(files / "exif.qvx") as qvx:
        info = qvx.info
    assert (info.width, info.height, info.depth) == (320, 200, 24)
    assert info.colour_model == "rgb" and info.compression == "deflate"
    assert info.stores_thumbnail and info.layer_count == 6
    assert info.title == "Evening over the hills"
    assert info.software == "gwqvx python tests"
    assert info.comment == "caf\u00e9 au lait"
    assert info.description == "A longer description."
    assert info.exif.startswith(b"Exif\0\0")
    tags = info.exif_tags
    assert isinstance(tags["Make"], str) and tags["Make"]
    assert "ExposureTime" in tags
    with gwqvx.open(Path(__file__).parents[2] / "examples" / "sample.qvx") as qvx:
        assert qvx.info.exif is None and qvx.info.exif_tags == {}


def test_layers_give_pixels_and_masks(sample):
    with gwqvx.open(sample) as qvx:
        layers = qvx.layers
        assert len(layers) == qvx.info.layer_count == 6
        assert [layer.index for layer in layers] == list(range(6))
        modes = {layer.blend_mode for layer in layers}
        assert {"normal", "screen", "multiply", "overlay"} <= modes
        masked = [layer for layer in layers if layer.has_mask]
        assert masked
        for layer in layers:
            rgba = layer.image()
            width, height = layer.size
            assert rgba.shape == (height, width, 4) and rgba.flags["C_CONTIGUOUS"]
            assert layer.image(alpha=False).shape == (height, width, 3)
            assert np.array_equal(layer.image(alpha=False), rgba[..., :3])
            mask = layer.mask()
            if layer.has_mask:
                left, top, right, bottom = layer.mask_rect
                assert mask.shape == (bottom - top, right - left)
            else:
                assert mask is None
        thumb = qvx.thumbnail()
        assert thumb.shape == (50, 80, 3)


def test_errors_carry_the_librarys_reason(tmp_path, sample):
    not_qvx = tmp_path / "not.qvx"
    not_qvx.write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(100))
    with pytest.raises(gwqvx.FormatError) as caught:
        gwqvx.open(not_qvx)
    error = caught.value
    assert (error.code, error.name) == (331, "ERR_BAD_FILE")
    assert error.text and error.text in str(error)

    with pytest.raises(gwqvx.Error) as caught:
        gwqvx.open(tmp_path / "missing.qvx")
    assert caught.value.name == "ERR_OPEN_READ"

    data = sample.read_bytes()
    cut = tmp_path / "cut.qvx"
    cut.write_bytes(data[: len(data) * 2 // 3])
    with pytest.raises(gwqvx.FormatError) as caught:
        with gwqvx.open(cut) as qvx:
            qvx.image()
    assert caught.value.name == "ERR_READ"
    assert caught.value.offset is not None

    with gwqvx.open(sample) as qvx:
        pass
    with pytest.raises(ValueError):
        qvx.image()
    qvx.close()  # twice is fine

    with pytest.raises(TypeError):
        gwqvx.open(12)


def test_limits(sample):
    with pytest.raises(gwqvx.LimitError) as caught:
        gwqvx.open(sample, max_pixels=320 * 200 - 1)
    assert caught.value.code == 703
    for limits in ({"max_width": 319}, {"max_height": 199}, {"max_memory": 1000}):
        with pytest.raises(gwqvx.LimitError):
            with gwqvx.open(sample, **limits) as qvx:
                qvx.image()
    with gwqvx.open(sample, gwqvx.NO_LIMITS) as qvx, gwqvx.open(sample, max_pixels=64000) as same:
        assert np.array_equal(qvx.image(), same.image())
    # The defaults refuse a canvas past 2**28 pixels before decoding it.
    data = bytearray(sample.read_bytes())
    at = data.find(struct.pack("<ii", 320, 200), 36, 120)
    data[at:at + 8] = struct.pack("<ii", 20000, 20000)
    with pytest.raises(gwqvx.LimitError):
        gwqvx.open(bytes(data))
    with gwqvx.open(bytes(data), max_pixels=20000 * 20000) as qvx:
        assert qvx.info.size == (20000, 20000)
    with pytest.raises(ValueError):
        gwqvx.open(sample, max_pixels=-1)
    with pytest.raises(TypeError):
        gwqvx.open(sample, max_size=5)


def test_a_failing_file_object_raises_with_its_cause(sample):
    data = sample.read_bytes()

    class Failing(io.BytesIO):  # short reads, then an error past byte 1000
        def readinto(self, buffer):
            if self.tell() > 1000:
                raise OSError("disk went away")
            return super().readinto(memoryview(buffer)[:500])

    class WrongAnswer(io.BytesIO):
        def readinto(self, buffer):
            return "many"

    class TooMuch(io.BytesIO):
        def readinto(self, buffer):
            super().readinto(buffer)
            return len(buffer) + 1

    class TextRead:  # read() only, giving str
        def read(self, count):
            return "x" * count

        def seek(self, offset, whence=0):
            return 50000 if whence == 2 else offset

    for source, cause in ((Failing(data), OSError), (WrongAnswer(data), TypeError),
                          (TooMuch(data), None), (TextRead(), TypeError)):
        with pytest.raises(gwqvx.Error) as caught:
            with gwqvx.open(source) as qvx:
                qvx.image()
        if cause:
            assert isinstance(caught.value.__cause__, cause), type(source)

    class QuietSeek(io.BytesIO):  # seek() that answers None, as some wrappers do
        def seek(self, offset, whence=0):
            super().seek(offset, whence)

    with gwqvx.open(QuietSeek(data)) as qvx, gwqvx.open(data) as same:
        assert np.array_equal(qvx.image(), same.image())


HOSTILE = r"""
import sys, gwqvx
from pathlib import Path
paths = [Path(p) for p in sys.argv[1:]]
count = 0
def attempt(source):
    global count
    count += 1
    try:
        with gwqvx.open(source) as qvx:
            for call in (qvx.image, qvx.thumbnail, qvx.frame):
                try:
                    call()
                except gwqvx.Error:
                    pass
            for layer in qvx.layers:
                for call in (layer.image, layer.mask):
                    try:
                        call()
                    except gwqvx.Error:
                        pass
    except gwqvx.Error:
        pass
for path in paths:
    data = path.read_bytes()
    attempt(data)
    step = max(1, len(data) // 97)
    for end in range(0, len(data), step):
        attempt(data[:end])
    for at in range(36, len(data), max(1, len(data) // 31)):
        changed = bytearray(data)
        changed[at] ^= 0xFF
        attempt(bytes(changed))
print(count, "tried")
"""


def test_damaged_and_hostile_files_never_crash(files, sample):
    # In a child process, so that a crash fails this test and not the run.
    paths = [sample, files / "exif.qvx"] + sorted((files / "mixed").glob("*.qvx"))
    done = subprocess.run([sys.executable, "-c", HOSTILE] + [str(p) for p in paths],
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr[-2000:]
    assert "tried" in done.stdout


def test_threads_give_the_serial_results(files):
    paths = [files / f"big-{i}.qvx" for i in range(4)]
    serial = []
    for path in paths:
        with gwqvx.open(path, max_threads=1) as qvx:
            serial.append(qvx.image())
    results = [None] * 4

    def work(i):
        with gwqvx.open(paths[i], max_threads=1) as qvx:
            results[i] = qvx.image()

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, expected in zip(results, serial):
        assert got.shape == (2048, 2048, 3)
        assert np.array_equal(got, expected)
    assert not all(np.array_equal(serial[0], other) for other in serial[1:])


def test_one_file_shared_by_threads(sample):
    with gwqvx.open(io.BytesIO(sample.read_bytes())) as qvx:
        expected = qvx.image()
        results = []
        threads = [threading.Thread(target=lambda: results.append(qvx.image())) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert len(results) == 4 and all(np.array_equal(r, expected) for r in results)


def test_help_tells_a_newcomer_what_to_do():
    assert "path" in gwqvx.open.__doc__ and "Raises" in gwqvx.open.__doc__
    assert "max_pixels" in gwqvx.Limits.__doc__
    assert gwqvx.library_version()[0] == 1


def test_layers_of_every_kind(files):
    kinds = set()
    for path in sorted((files / "mixed").glob("*.qvx")):
        try:
            qvx = gwqvx.open(path)
            layers = qvx.layers
        except gwqvx.Error:
            continue  # the damaged files of the set
        with qvx:
            for layer in layers:
                kinds.add(layer.kind)
                if layer.is_raster:
                    width, height = layer.size
                    try:
                        assert layer.image().shape == (height, width, 4), (path, layer)
                    except gwqvx.AbsentError:
                        pass  # a raster layer that stores no pixels
                else:
                    with pytest.raises(gwqvx.NotRasterError):
                        layer.image()
    assert kinds == {"raster", "vector", "adjustment"}


LOOKUP = "import gwqvx; print(gwqvx.library_path)"


@pytest.mark.skipif(sys.prefix == sys.base_prefix, reason="writes into the venv only")
def test_the_library_is_found_beside_the_package_or_named(tmp_path):
    import os
    import shutil

    env = {k: v for k, v in os.environ.items() if k != "GWQVX_LIBRARY"}
    library = Path(gwqvx.library_path).resolve()
    beside = Path(gwqvx.__file__).parent / "libgwqvx.so.1"
    shutil.copy(library, beside)
    try:
        done = subprocess.run([sys.executable, "-c", LOOKUP], env=env, capture_output=True,
                              text=True, cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        assert Path(done.stdout.strip()) == beside
    finally:
        beside.unlink()
    env["GWQVX_LIBRARY"] = str(tmp_path / "nowhere.so")
    done = subprocess.run([sys.executable, "-c", LOOKUP], env=env, capture_output=True, text=True)
    assert done.returncode != 0 and "GWQVX_LIBRARY" in done.stderr and "nowhere.so" in done.stderr
