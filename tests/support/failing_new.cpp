/*
 * Replaces the global allocation operators with versions over malloc and free. The throwing and
 * nothrow forms share one counter and one failure test, so a failure set for a call number hits
 * whichever form makes that call.
 */
#include "support/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_calls{0};
std::atomic<uint64_t> g_failAt{0}; // g_calls value whose call fails; 0 = none
std::atomic<bool> g_failLater{false};

// The count goes up before the test, so a failed call uses up its number too. With g_failAt at 5,
// call 5 gets null, and call 6 does only if g_failLater is set.
void* Allocate(std::size_t size) {
    const uint64_t call = ++g_calls;
    const uint64_t failAt = g_failAt.load();
    if (failAt != 0 && (call == failAt || (call > failAt && g_failLater.load()))) {
        return nullptr;
    }
    // malloc(0) may return null, which the throwing form would report as a failure.
    return std::malloc(size ? size : 1);
}

} // namespace

namespace qvxtest {

uint64_t NewCalls() {
    return g_calls.load();
}

void FailNthNew(uint64_t n, bool fromThenOn) {
    g_failLater = fromThenOn;
    // With 10 calls counted, n = 1 picks call 11.
    g_failAt = n == 0 ? 0 : g_calls.load() + n;
}

} // namespace qvxtest

void* operator new(std::size_t size) {
    void* memory = Allocate(size);
    if (!memory) {
        throw std::bad_alloc();
    }
    return memory;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
