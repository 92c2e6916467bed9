/*
 * Checks allocations against the limits of the innermost scope on the calling thread. Scopes form
 * a chain through m_outer, and held memory is a per-thread running total that each scope measures
 * from its own start. Admitting a block records nothing: the total moves only when the allocators
 * call NoteThreadMemory.
 */
#include "platform/decode_limits.h"

namespace {

thread_local CDecodeLimitScope* t_scope = nullptr;
// Bytes the thread's allocations hold, less what it freed; only the change
// within a scope means anything.
thread_local int64_t t_heldBytes = 0;

} // namespace

bool BitmapWithin(const SDecodeLimits& limits, uint64_t width, uint64_t height) {
    if ((limits.maxWidth != 0 && width > limits.maxWidth) ||
        (limits.maxHeight != 0 && height > limits.maxHeight)) {
        return false;
    }
    // Both sizes fit 32 bits wherever they come from, so the product cannot wrap.
    if (width > UINT32_MAX || height > UINT32_MAX) {
        // Avoids the multiplication: such a bitmap is refused when there is a pixel limit and
        // passes otherwise.
        return limits.maxPixels == 0;
    }
    return limits.maxPixels == 0 || width * height <= limits.maxPixels;
}

CDecodeLimitScope::CDecodeLimitScope(const SDecodeLimits& limits)
    : m_limits(limits), m_heldAtStart(t_heldBytes), m_outer(t_scope) {
    t_scope = this;
}

CDecodeLimitScope::~CDecodeLimitScope() {
    // Scopes must end in reverse order on the thread that made them, or t_scope would point to a
    // dead one.
    t_scope = m_outer;
}

bool AdmitBitmap(uint64_t width, uint64_t height) {
    CDecodeLimitScope* scope = t_scope;
    if (!scope || BitmapWithin(scope->m_limits, width, height)) {
        return true;
    }
    scope->m_exceeded = true;
    return false;
}

bool MemoryLimited() {
    return t_scope && t_scope->m_limits.maxMemory != 0;
}

bool AdmitBlock(uint64_t bytes) {
    CDecodeLimitScope* scope = t_scope;
    if (!scope || scope->m_limits.maxMemory == 0) {
        return true;
    }
    const int64_t held = t_heldBytes - scope->m_heldAtStart;
    // Freeing blocks made before the scope can take the difference below zero; that counts as
    // nothing held and earns no extra room.
    const uint64_t already = held > 0 ? uint64_t(held) : 0;
    // Subtracts instead of adding so that nothing wraps: with a limit of 100 and 70 held, 30 more
    // pass and 40 are refused.
    if (bytes <= scope->m_limits.maxMemory && already <= scope->m_limits.maxMemory - bytes) {
        return true;
    }
    scope->m_exceeded = true;
    return false;
}

bool DecodeLimitExceeded() {
    return t_scope && t_scope->Exceeded();
}

void NoteThreadMemory(int64_t bytes) {
    t_heldBytes += bytes;
}
