// The process's worker threads, shared by every decode. A call hands the
// pool a numbered set of tasks and takes part in them itself: it never
// waits for another call's tasks, only for its own ones that a worker has
// begun. The pool holds at most one thread fewer than the cores the
// process may run on (its CPU affinity), capped by GWQVX_THREADS in the
// environment (1: no workers); its threads are made on first use and live
// as long as the process.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

// The threads one call may use, the calling thread included: the pool's
// size plus one, or fewer when `wanted` (0: as many as there are) asks
// for fewer. At least 1.
unsigned UsableThreads(unsigned wanted);

// Runs task(0) .. task(count - 1), each exactly once, on the calling thread
// and on at most threads - 1 of the pool's workers at once, and returns
// when all have ended. Tasks must not throw. With threads <= 1, or a count
// of 1, they run on the calling thread in order.
void RunTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task);

// The pictures worth the pool: layers of this many pixels or more (about a
// million; tests lower it).
uint64_t ThreadedPixels();
void SetThreadedPixelsForTests(uint64_t pixels); // 0: the library's own

// row(y) for every y of [first, end): in bands of rows on up to `threads`
// threads when there are many rows, each row by one call only.
template <class TRow>
void ForEachRowInBands(int64_t first, int64_t end, unsigned threads, TRow row) {
    constexpr int64_t kBandRows = 64;
    const int64_t count = end - first;
    if (threads <= 1 || count < 4 * kBandRows) {
        for (int64_t y = first; y < end; ++y) {
            row(y);
        }
        return;
    }
    const size_t bands = size_t(std::min<int64_t>(int64_t(threads) * 4, count / kBandRows));
    RunTasks(bands, threads, [&](size_t band) {
        const int64_t from = first + count * int64_t(band) / int64_t(bands);
        const int64_t to = first + count * int64_t(band + 1) / int64_t(bands);
        for (int64_t y = from; y < to; ++y) {
            row(y);
        }
    });
}

// For tests: the number of worker threads made so far in the process.
unsigned WorkerThreadsMade();
// For tests, which decode at several thread counts whatever the machine:
// from now on a call may use up to `threads` threads (at least 1), the
// pool growing to that when it must. 0 restores the process's own count.
void SetPoolThreadsForTests(unsigned threads);
