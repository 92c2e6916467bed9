/*
 * Moves, allocates and frees owned global-memory blocks, raising on failure; a handle passes
 * between owners through Release, which empties the giver.
 */
#include "platform/global_block.h"

#include <cstddef>
#include <limits>

#include "platform/kelvor_error.h"

CGlobalBlock& CGlobalBlock::operator=(CGlobalBlock&& other) noexcept {
    if (this != &other) {
        Free();
        m_handle = other.Release();
    }
    return *this;
}

CGlobalBlock CGlobalBlock::Allocate(uint64_t size) {
    // Where SIZE_T has 32 bits, the cast below would otherwise cut 4 GiB + 16 bytes down to 16.
    if (size > std::numeric_limits<SIZE_T>::max()) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    CGlobalBlock block;
    block.m_handle = GlobalAlloc(GHND, static_cast<SIZE_T>(size));
    if (block.Empty()) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    return block;
}

HGLOBAL CGlobalBlock::Release() {
    HGLOBAL handle = m_handle;
    m_handle = HandleFromValue(0);
    return handle;
}

void CGlobalBlock::Free() {
    m_handle = ReleaseBlock(m_handle);
}

CGlobalLock::CGlobalLock(HGLOBAL handle) : m_lock(handle) {
    if (!m_lock.Data()) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
}
