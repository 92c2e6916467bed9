"""examples/python/convert_many.py on a LocalCluster of two worker processes."""

import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
from PIL import Image

import gwqvx

SCRIPT = Path(__file__).resolve().parents[2] / "examples" / "python" / "convert_many.py"


def test_convert_many_on_two_workers(tmp_path, files, sample):
    in_dir = tmp_path / "in"
    in_dir.mkdir()
    shutil.copy(sample, in_dir / "sample.qvx")
    shutil.copy(files / "exif.qvx", in_dir / "exif.qvx")
    mixed = sorted((files / "mixed").glob("*.qvx"))[:6]
    for path in mixed:
        shutil.copy(path, in_dir / path.name)
    data = sample.read_bytes()
    (in_dir / "cut.qvx").write_bytes(data[: len(data) // 2])
    out_dir = tmp_path / "out"

    for thumbnail in (False, True):
        target = out_dir / ("thumbs" if thumbnail else "pictures")
        done = subprocess.run(
            [sys.executable, str(SCRIPT), str(in_dir), str(target), "--workers", "2"]
            + (["--thumbnail", "--size", "64"] if thumbnail else []),
            capture_output=True, text=True, timeout=300)
        lines = done.stdout.splitlines()
        assert any(line.startswith("failed ") and "cut.qvx" in line and "ERR_READ" in line
                   for line in lines), done.stdout + done.stderr
        assert done.returncode == 1
        for path in sorted(in_dir.iterdir()):
            png = target / (path.stem + ".png")
            try:
                with gwqvx.open(path) as qvx:
                    if thumbnail and qvx.info.stores_thumbnail:
                        expected = qvx.thumbnail()
                    else:
                        expected = qvx.image()
            except gwqvx.Error:
                assert not png.exists()
                assert any(str(path) in line for line in lines if line.startswith("failed "))
                continue
            with Image.open(png) as im:
                got = np.asarray(im)
            if thumbnail:
                assert max(got.shape[:2]) <= max(64, *expected.shape[:2])
                if max(expected.shape[:2]) <= 64:
                    assert np.array_equal(got, expected)
            else:
                assert np.array_equal(got, expected), path
        converted = int(lines[-1].split()[0])
        assert converted >= 3 and lines[-1].endswith(" failed")
