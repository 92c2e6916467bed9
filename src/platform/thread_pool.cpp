// One queue of open task sets, served by workers made on first use.
#include "platform/thread_pool.h"

#include "platform/float_environment.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

// The cores the process may run on.
unsigned AffinityCores() {
#if defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        unsigned count = 0;
        for (; process; process &= process - 1) {
            ++count;
        }
        return count;
    }
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return unsigned(CPU_COUNT(&set));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The most threads a call may use: the cores, capped by GWQVX_THREADS.
unsigned PoolThreads() {
    unsigned threads = std::min(AffinityCores(), 64u);
    if (const char* cap = std::getenv("GWQVX_THREADS")) {
        const long value = std::strtol(cap, nullptr, 10);
        if (value >= 1) {
            threads = std::min(threads, unsigned(value));
        }
    }
    return std::max(threads, 1u);
}

// One call's tasks. `helpers` workers at most join it.
struct STaskSet {
    const std::function<void(size_t)>* task;
    size_t count;
    std::atomic<size_t> next{0};
    size_t finished = 0;  // tasks ended, under the pool's lock
    unsigned helpers;     // workers that may still join, under the lock
    unsigned working = 0; // workers inside the set, under the lock
    std::condition_variable done;
};

class CPool {
public:
    static CPool& Get() {
        // Never destroyed: workers may still wait on it while the process ends.
        static CPool* pool = new CPool(PoolThreads());
        return *pool;
    }

    unsigned Threads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    void SetThreads(unsigned threads) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads = threads == 0 ? PoolThreads() : threads;
    }
    unsigned Made() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_made;
    }

    void Run(STaskSet& set) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            StartWorkers(lock);
            m_open.push_back(&set);
        }
        m_wake.notify_all();
        const size_t mine = Work(set);
        std::unique_lock<std::mutex> lock(m_mutex);
        Close(set);
        set.finished += mine;
        // The set lives until no worker is inside it any more.
        set.done.wait(lock, [&] { return set.finished == set.count && set.working == 0; });
    }

private:
    explicit CPool(unsigned threads) : m_threads(threads) {}

    // Runs tasks of `set` until none is left; answers how many it ran.
    static size_t Work(STaskSet& set) {
        size_t ran = 0;
        for (size_t i; (i = set.next.fetch_add(1)) < set.count; ++ran) {
            (*set.task)(i);
        }
        return ran;
    }

    // Takes `set` off the queue (under the lock): no worker joins it then.
    void Close(STaskSet& set) {
        const auto at = std::find(m_open.begin(), m_open.end(), &set);
        if (at != m_open.end()) {
            m_open.erase(at);
        }
    }

    void StartWorkers(std::unique_lock<std::mutex>&) {
        while (m_made + 1 < m_threads) {
            std::thread([this] { Serve(); }).detach();
            ++m_made;
        }
    }

    void Serve() {
        // A worker made while a host's thread had set its own precision,
        // rounding or traps does not inherit them.
        const CDefaultFloatEnvironment environment;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_open.empty(); });
            STaskSet& set = *m_open.front();
            ++set.working;
            if (--set.helpers == 0 || set.next.load() >= set.count) {
                Close(set);
            }
            lock.unlock();
            const size_t ran = Work(set);
            lock.lock();
            Close(set);
            set.finished += ran;
            if (--set.working == 0 && set.finished == set.count) {
                set.done.notify_all();
            }
        }
    }

    unsigned m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<STaskSet*> m_open;
    unsigned m_made = 0;
};

constexpr uint64_t kThreadedPixels = uint64_t(1) << 20;
std::atomic<uint64_t> g_threadedPixels{kThreadedPixels};

} // namespace

uint64_t ThreadedPixels() {
    return g_threadedPixels.load(std::memory_order_relaxed);
}

void SetThreadedPixelsForTests(uint64_t pixels) {
    g_threadedPixels.store(pixels ? pixels : kThreadedPixels, std::memory_order_relaxed);
}

unsigned UsableThreads(unsigned wanted) {
    const unsigned threads = CPool::Get().Threads();
    return wanted == 0 ? threads : std::min(wanted, threads);
}

void RunTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task) {
    threads = std::min<size_t>(UsableThreads(threads), count);
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) {
            task(i);
        }
        return;
    }
    STaskSet set;
    set.task = &task;
    set.count = count;
    set.helpers = threads - 1;
    CPool::Get().Run(set);
}

unsigned WorkerThreadsMade() {
    return CPool::Get().Made();
}

void SetPoolThreadsForTests(unsigned threads) {
    CPool::Get().SetThreads(threads);
}
