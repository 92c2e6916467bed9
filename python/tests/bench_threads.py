"""Thread bench: 4 different 2048 x 2048 files decoded one after another on
one thread, then by 4 Python threads at once, each a whole open and
image() call. Prints the ratio of the threaded time to the serial time
(0.25 would be perfect scaling on 4 cores), with each decode on its calling
thread (max_threads=1) and with the library's own choice. Reports only.
    python3 bench_threads.py FOLDER   (qvx_python_files's folder)"""

import os
import sys
import threading
import time
from pathlib import Path

import gwqvx


def decode(path, threads):
    with gwqvx.open(path, max_threads=threads) as qvx:
        return qvx.image()


def serial(paths, threads):
    start = time.perf_counter()
    for path in paths:
        decode(path, threads)
    return time.perf_counter() - start


def parallel(paths, threads):
    workers = [threading.Thread(target=decode, args=(path, threads)) for path in paths]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return time.perf_counter() - start


def main():
    folder = Path(sys.argv[1])
    paths = [folder / f"big-{i}.qvx" for i in range(4)]
    for path in paths:  # warm the page cache
        path.read_bytes()
    cores = len(os.sched_getaffinity(0))
    for threads, label in ((1, "max_threads=1"), (0, "library's choice")):
        one = min(serial(paths, threads) for _ in range(3))
        four = min(parallel(paths, threads) for _ in range(3))
        print(f"thread bench ({label}, {cores} cores): serial {one:.3f} s, "
              f"4 threads {four:.3f} s, ratio {four / one:.2f}")


if __name__ == "__main__":
    main()
