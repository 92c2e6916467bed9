// Debug output, sleeping, string length and rectangles for the portable build.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

std::mutex g_sinkLock;
std::function<void(const char*)>* g_sink = nullptr;

std::atomic<uint64_t> g_sleepCalls{0};
std::atomic<uint64_t> g_sleptMilliseconds{0};
std::atomic<bool> g_skipSleeping{false};

// Rectangle arithmetic wraps at 32 bits as the platform's does.
LONG Wrap(int64_t value) {
    // The unsigned step reduces modulo 2^32: 2147483647 + 1 comes out as -2147483648.
    return static_cast<LONG>(static_cast<uint32_t>(value));
}

} // namespace

// The sink runs with the lock held, so SetDebugSink cannot delete it during a call. A sink must
// not call either function itself, as the mutex is not recursive.
void OutputDebugStringA(const char* text) {
    std::lock_guard<std::mutex> guard(g_sinkLock);
    if (g_sink && text) {
        (*g_sink)(text);
    }
}

void Sleep(DWORD milliseconds) {
    // Counted before the skip test, so tests can read the time asked for without waiting for it.
    g_sleepCalls += 1;
    g_sleptMilliseconds += milliseconds;
    if (!g_skipSleeping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

int lstrlenA(const char* text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// Null and reversed edges count as empty too.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL SetRectEmpty(RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    *rect = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return FALSE;
    }
    // Built in a local, so `out` may be `a` or `b`. For {0, 0, 10, 10} and {5, 5, 20, 20} it is
    // {5, 5, 10, 10}; rectangles that only touch give an empty one.
    RECT result{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                a->right < b->right ? a->right : b->right,
                a->bottom < b->bottom ? a->bottom : b->bottom};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&result)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = result;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) {
        return FALSE;
    }
    // The sum is made in 64 bits because overflow of a signed 32-bit one would be undefined.
    rect->left = Wrap(int64_t(rect->left) + dx);
    rect->right = Wrap(int64_t(rect->right) + dx);
    rect->top = Wrap(int64_t(rect->top) + dy);
    rect->bottom = Wrap(int64_t(rect->bottom) + dy);
    return TRUE;
}

namespace gwqvx::testing {

void SetDebugSink(std::function<void(const char*)> sink) {
    std::lock_guard<std::mutex> guard(g_sinkLock);
    delete g_sink;
    // An empty function is stored as null, which turns the output off.
    g_sink = sink ? new std::function<void(const char*)>(std::move(sink)) : nullptr;
}

uint64_t SleepCalls() {
    return g_sleepCalls;
}

uint64_t SleptMilliseconds() {
    return g_sleptMilliseconds;
}

void SkipSleeping(bool skip) {
    g_skipSleeping = skip;
}

} // namespace gwqvx::testing
