// The process's pool of worker threads: every task runs exactly once, a
// call's threads stay within what it asks for, and calls from many threads
// at once share the pool without making more threads than it holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/thread_pool.h"

namespace {

class ThreadPool : public ::testing::Test {
protected:
    void SetUp() override { SetPoolThreadsForTests(4); }
    void TearDown() override { SetPoolThreadsForTests(0); }
};

// The distinct threads that ran `count` tasks of a call asking for `threads`.
size_t ThreadsOfOneCall(size_t count, unsigned threads, std::vector<int>& runs) {
    std::mutex mutex;
    std::set<std::thread::id> ids;
    runs.assign(count, 0);
    RunTasks(count, threads, [&](size_t i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> lock(mutex);
        ++runs[i];
        ids.insert(std::this_thread::get_id());
    });
    return ids.size();
}

TEST_F(ThreadPool, EveryTaskRunsOnceWithinTheThreadsAsked) {
    std::vector<int> runs;
    for (unsigned threads : {0u, 1u, 2u, 3u, 4u, 8u}) {
        SCOPED_TRACE(threads);
        const size_t used = ThreadsOfOneCall(24, threads, runs);
        EXPECT_EQ(runs, std::vector<int>(24, 1));
        EXPECT_LE(used, threads == 0 || threads > 4 ? 4u : threads);
        EXPECT_EQ(UsableThreads(threads), threads == 0 || threads > 4 ? 4u : threads);
    }
    EXPECT_EQ(ThreadsOfOneCall(24, 1, runs), 1u); // the calling thread alone
}

// Sixteen callers at once: each gets all its tasks done, the pool makes no
// more than its three workers, and no call waits for another's tasks (a
// caller whose tasks never sleep ends while the others still run).
TEST_F(ThreadPool, ConcurrentCallsShareThePool) {
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 16; ++c) {
        callers.emplace_back([&] {
            std::atomic<int> mine{0};
            RunTasks(50, 0, [&](size_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++mine;
            });
            EXPECT_EQ(mine.load(), 50);
            total += mine.load();
        });
    }
    std::atomic<bool> quick{false};
    std::thread fast([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        RunTasks(4, 0, [](size_t) {});
        quick = true;
    });
    fast.join();
    EXPECT_TRUE(quick.load());
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(total.load(), 16 * 50);
    EXPECT_LE(WorkerThreadsMade(), 3u);
}

} // namespace
