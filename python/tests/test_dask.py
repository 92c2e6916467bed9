"""examples/python/convert_many.py on a LocalCluster of two worker processes,
its own and one it is given the scheduler address of."""

import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
from PIL import Image

import gwqvx

SCRIPT = Path(__file__).resolve().parents[2] / "examples" / "python" / "convert_many.py"


@pytest.fixture(scope="module")
def in_dir(tmp_path_factory, files, sample):
    folder = tmp_path_factory.mktemp("in")
    shutil.copy(sample, folder / "sample.qvx")
    shutil.copy(files / "exif.qvx", folder / "exif.qvx")
    for path in sorted((files / "mixed").glob("*.qvx"))[:6]:
        shutil.copy(path, folder / path.name)
    data = sample.read_bytes()
    (folder / "cut.qvx").write_bytes(data[: len(data) // 2])
    return folder


def convert(in_dir, out_dir, *options):
    done = subprocess.run([sys.executable, str(SCRIPT), str(in_dir), str(out_dir)] + list(options),
                          capture_output=True, text=True, timeout=300)
    lines = done.stdout.splitlines()
    assert any(line.startswith("failed ") and "cut.qvx" in line and "ERR_READ" in line
               for line in lines), done.stdout + done.stderr
    assert done.returncode == 1
    assert lines[-1].endswith(" failed") and int(lines[-1].split()[0]) >= 3
    return lines


def serial(path, thumbnail):
    with gwqvx.open(path) as qvx:
        if thumbnail and qvx.info.stores_thumbnail:
            return qvx.thumbnail()
        return qvx.image()


@pytest.mark.parametrize("thumbnail", [False, True])
def test_convert_many_on_two_workers(tmp_path, in_dir, thumbnail):
    lines = convert(in_dir, tmp_path, "--workers", "2",
                    *(["--thumbnail", "--size", "64"] if thumbnail else []))
    for path in sorted(in_dir.iterdir()):
        png = tmp_path / (path.stem + ".png")
        try:
            expected = serial(path, thumbnail)
        except gwqvx.Error:
            assert not png.exists()
            assert any(str(path) in line for line in lines if line.startswith("failed "))
            continue
        with Image.open(png) as im:
            got = np.asarray(im)
        if thumbnail and max(expected.shape[:2]) > 64:
            assert max(got.shape[:2]) == 64
        else:
            assert np.array_equal(got, expected), path


def test_convert_many_on_a_given_scheduler(tmp_path, in_dir):
    from dask.distributed import LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster:
        convert(in_dir, tmp_path, "--scheduler", cluster.scheduler_address)
    with Image.open(tmp_path / "exif.png") as im:
        assert np.array_equal(np.asarray(im), serial(in_dir / "exif.qvx", False))
        assert im.getexif()[0x010F]
