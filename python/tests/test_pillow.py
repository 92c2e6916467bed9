"""The Pillow plugin: Image.open, info, getexif, frames over the layers, errors."""

import io
import os
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image, UnidentifiedImageError

import gwqvx
import gwqvx.pillow


def test_image_open_gives_the_picture(sample, reference):
    with Image.open(sample) as im:
        assert im.format == "QVX" and im.mode == "RGB" and im.size == (320, 200)
        assert im.get_format_mimetype() == "image/x-qvx"
        assert np.array_equal(np.asarray(im), reference(sample))
        assert im.info["Title"] == "Evening over the hills"
        assert "dpi" in im.info
        assert "exif" not in im.info


def test_exif_and_creator_texts(files):
    with Image.open(files / "exif.qvx") as im:
        assert im.info["exif"].startswith(b"Exif\0\0")
        exif = im.getexif()
        with gwqvx.open(files / "exif.qvx") as qvx:
            tags = qvx.info.exif_tags
        assert exif[0x010F] == tags["Make"]  # Make
        assert exif.get_ifd(0x8769)[0x829A] == tags["ExposureTime"]
        assert im.info["Comment"] == "caf\u00e9 au lait"
        assert im.info["Software"] == "gwqvx python tests"


def test_frames_are_the_raster_layers(sample):
    with gwqvx.open(sample) as qvx:
        layers = qvx.raster_layers
        expected = [layer.image() for layer in layers]
    with Image.open(sample) as im:
        assert im.n_frames == 1 + len(layers) and im.is_animated
        picture = np.asarray(im.convert("RGB"))
        for frame, layer in enumerate(layers, start=1):
            im.seek(frame)
            assert im.tell() == frame
            assert im.mode == "RGBA" and im.size == layer.size
            assert im.info["layer_offset"] == layer.position
            assert im.info["layer_name"] == layer.name
            assert im.info["blend_mode"] == layer.blend_mode
            assert np.array_equal(np.asarray(im), expected[frame - 1])
        with pytest.raises(EOFError):
            im.seek(im.n_frames)
        im.seek(0)
        assert im.mode == "RGB" and "layer_offset" not in im.info
        assert np.array_equal(np.asarray(im), picture)


def test_from_a_file_object(sample):
    with Image.open(io.BytesIO(sample.read_bytes())) as im, Image.open(sample) as twin:
        im.seek(2)
        twin.seek(2)
        assert im.tobytes() == twin.tobytes()


def test_other_formats_still_open(tmp_path):
    pixels = np.arange(4 * 5 * 3, dtype=np.uint8).reshape(4, 5, 3)
    for extension in ("png", "bmp", "tiff"):
        path = tmp_path / f"x.{extension}"
        Image.fromarray(pixels).save(path)
        with Image.open(path) as im:
            assert im.format != "QVX"
            assert np.array_equal(np.asarray(im.convert("RGB")), pixels)
    junk = tmp_path / "junk.qvx"
    junk.write_bytes(os.urandom(500))
    with pytest.raises(UnidentifiedImageError):
        Image.open(junk)


def test_damaged_file_raises_oserror_with_the_reason(tmp_path, sample):
    data = sample.read_bytes()
    for cut in (40, len(data) // 2, len(data) - 10):
        path = tmp_path / f"cut{cut}.qvx"
        path.write_bytes(data[:cut])
        with pytest.raises(OSError) as caught:
            with Image.open(path) as im:
                im.load()
                for frame in range(1, im.n_frames):
                    im.seek(frame)
                    im.load()
        assert not isinstance(caught.value, UnidentifiedImageError)
        assert isinstance(caught.value.__cause__, gwqvx.Error)
        assert caught.value.__cause__.text in str(caught.value)


AUTOLOAD = """
import sys
from PIL import Image
with Image.open(sys.argv[1]) as im:
    print(im.format, im.size, 'gwqvx.pillow' in sys.modules)
"""


@pytest.mark.skipif(sys.prefix == sys.base_prefix, reason="writes into the venv only")
def test_opt_in_autoload(sample):
    run = [sys.executable, "-m", "gwqvx.pillow"]
    subprocess.run(run + ["--enable-autoload"], check=True, capture_output=True)
    try:
        done = subprocess.run([sys.executable, "-c", AUTOLOAD, str(sample)],
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        assert done.stdout.split() == ["QVX", "(320,", "200)", "True"]
    finally:
        subprocess.run(run + ["--disable-autoload"], check=True, capture_output=True)
    done = subprocess.run([sys.executable, "-c", AUTOLOAD, str(sample)],
                          capture_output=True, text=True)
    assert done.returncode != 0 and "UnidentifiedImageError" in done.stderr


def test_every_layer_is_a_frame_even_an_empty_one(files):
    empty = stores_none = 0
    for path in sorted((files / "mixed").glob("v*-*-code*.qvx")):
        with gwqvx.open(path) as qvx:
            layers = qvx.raster_layers
            expected = []
            for layer in layers:
                try:
                    expected.append(layer.image())
                except gwqvx.AbsentError:  # stores no pixels: a transparent frame
                    expected.append(np.zeros(layer.size[::-1] + (4,), np.uint8))
                    stores_none += 1
        with Image.open(path) as im:
            assert im.n_frames == 1 + len(layers)
            for frame, layer in enumerate(layers, start=1):
                im.seek(frame)
                assert im.size == layer.size and im.info["layer_offset"] == layer.position
                assert np.array_equal(np.asarray(im).reshape(expected[frame - 1].shape),
                                      expected[frame - 1])
                empty += 0 in im.size
    assert empty > 0 and stores_none > 0



def test_unreadable_layers_leave_the_picture(sample, monkeypatch):
    def unreadable(self):
        raise gwqvx.FormatError(202, "ERR_READ", "file ends early or is damaged")

    monkeypatch.setattr(gwqvx.QvxFile, "raster_layers", property(unreadable))
    with Image.open(sample) as im, gwqvx.open(sample) as qvx:
        assert im.n_frames == 1 and "ERR_READ" in im.info["layers_error"]
        assert np.array_equal(np.asarray(im), qvx.image())
