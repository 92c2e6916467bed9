"""Thread bench: 4 different 2048 x 2048 files decoded one after another on
one thread, then by 4 Python threads at once, each a whole open and
image() call. Prints the ratio of the threaded time to the serial time
(0.25 would be perfect scaling on 4 cores), with each decode on its calling
thread (max_threads=1) and with the library's own choice. Each figure is the
best of five rounds of both, after warm-up rounds (see main). The same four
decodes in four worker processes give the machine's own scaling (memory and
caches shared), which threads can match but not beat. Reports only.
    python3 bench_threads.py FOLDER   (qvx_python_files's folder)"""

import multiprocessing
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


def processes(pool, paths, threads):
    start = time.perf_counter()
    pool.starmap(decode_only, [(path, threads) for path in paths])
    return time.perf_counter() - start


def decode_only(path, threads):
    decode(path, threads)


def main():
    folder = Path(sys.argv[1])
    paths = [folder / f"big-{i}.qvx" for i in range(4)]
    for path in paths:  # warm the page cache
        path.read_bytes()
    cores = len(os.sched_getaffinity(0))
    for threads, label in ((1, "max_threads=1"), (0, "library's choice")):
        # Warm the page cache and the C allocator: in a fresh process the
        # first rounds of threads are slower (0.29 s instead of 0.18 s for
        # the four on this bench's first machine), until glibc's malloc has
        # raised its mmap threshold past the decodes' blocks and stops
        # mapping and unmapping them (MALLOC_MMAP_THRESHOLD_=33554432 makes
        # the first rounds as fast).
        serial(paths, threads)
        for _ in range(8):
            parallel(paths, threads)
        one = four = float("inf")
        for _ in range(5):
            one = min(one, serial(paths, threads))
            four = min(four, parallel(paths, threads))
        print(f"thread bench ({label}, {cores} cores): serial {one:.3f} s, "
              f"4 threads {four:.3f} s, ratio {four / one:.2f}")
    with multiprocessing.get_context("fork").Pool(4) as pool:
        processes(pool, paths, 1)
        apart = min(processes(pool, paths, 1) for _ in range(5))
    print(f"thread bench (4 processes, {cores} cores): {apart:.3f} s, ratio {apart / one:.2f}")


if __name__ == "__main__":
    main()
