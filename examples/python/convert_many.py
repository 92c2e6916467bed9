#!/usr/bin/python3
"""Converts (or thumbnails) a folder of QVX files to PNG on a Dask cluster.

    python convert_many.py IN_DIR OUT_DIR
    python convert_many.py IN_DIR OUT_DIR --thumbnail --workers 8
    python convert_many.py IN_DIR OUT_DIR --scheduler tcp://host:8786

`python` is the one the gwqvx package is installed for: a venv made with
`/usr/bin/python3 -m venv --system-site-packages` (Debian's Python, whose
NumPy, Pillow and Dask it sees), or /usr/bin/python3 itself.

Without --scheduler it starts a LocalCluster of worker processes on this
machine (--workers, one thread each: every decode already releases the GIL,
and processes keep a crash in one file's worker from taking the others).
With --scheduler it uses an existing cluster: every worker must have gwqvx
installed and see IN_DIR and OUT_DIR at the same paths (a shared file
system), since workers read and write the files themselves.

Each file becomes OUT_DIR/NAME.png: the picture (or with --thumbnail the
stored thumbnail, or the picture reduced to --size pixels when it stores
none). A file that fails is reported with its reason and the others still
finish; the exit status is 1 when any failed. Prints one line a file and a
closing "N converted, N failed".
"""

from __future__ import annotations

import argparse
import os
import sys
from pathlib import Path
from typing import Dict, List, Tuple


def convert_one(source: str, target: str, thumbnail: bool, size: int) -> Dict[str, object]:
    """Runs on a worker: decodes `source`, writes the PNG `target`. Answers
    what happened; a failure of the file is an answer, not an exception."""
    import gwqvx
    from PIL import Image

    try:
        with gwqvx.open(source) as qvx:
            if thumbnail and qvx.info.stores_thumbnail:
                pixels = qvx.thumbnail()
            else:
                pixels = qvx.image()
            dpi = qvx.info.dpi
            exif = qvx.info.exif
    except gwqvx.Error as error:
        return {"source": source, "ok": False, "reason": str(error), "code": error.name}
    image = Image.fromarray(pixels, "RGB")
    if thumbnail and max(image.size) > size:
        image.thumbnail((size, size))
    options = {}
    if dpi and dpi[0] > 0:
        options["dpi"] = dpi
    if exif:
        options["exif"] = exif
    partial = target + ".part"
    image.save(partial, "PNG", **options)
    os.replace(partial, target)
    return {"source": source, "ok": True, "target": target, "size": image.size}


def jobs(in_dir: Path, out_dir: Path) -> List[Tuple[str, str]]:
    files = sorted(p for p in in_dir.iterdir() if p.suffix.lower() == ".qvx" and p.is_file())
    return [(str(p), str(out_dir / (p.stem + ".png"))) for p in files]


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("in_dir", type=Path, help="folder of .qvx files")
    parser.add_argument("out_dir", type=Path, help="folder for the PNG files")
    parser.add_argument("--thumbnail", action="store_true", help="write thumbnails")
    parser.add_argument("--size", type=int, default=256, help="longest side of a thumbnail")
    parser.add_argument("--scheduler", help="address of an existing Dask scheduler")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 2,
                        help="worker processes of the LocalCluster")
    args = parser.parse_args(argv)

    from dask.distributed import Client, LocalCluster, as_completed

    args.out_dir.mkdir(parents=True, exist_ok=True)
    work = jobs(args.in_dir.resolve(), args.out_dir.resolve())
    if args.scheduler:
        cluster = None
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    converted = failed = 0
    try:
        futures = {client.submit(convert_one, source, target, args.thumbnail, args.size,
                                 pure=False): source
                   for source, target in work}
        for future in as_completed(futures):
            try:
                result = future.result()
            except Exception as error:  # the worker died or the PNG could not be written
                failed += 1
                print(f"failed {futures[future]}: {type(error).__name__}: {error}", flush=True)
                continue
            if result["ok"]:
                converted += 1
                print(f"ok {result['source']} -> {result['target']}", flush=True)
            else:
                failed += 1
                print(f"failed {result['source']}: {result['reason']}", flush=True)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    print(f"{converted} converted, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
