/*
 * Moves, allocates, frees and locks global-memory blocks. Release zeroes its source while handing
 * the handle over, and Free skips a zero handle, so a moved-from block is destroyed without a
 * second GlobalFree.
 */
#include "reader/global_block.h"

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
    // Where SIZE_T has 32 bits, the cast below would cut 0x100000010 to 16 and allocate far too
    // little.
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
    if (!Empty()) {
        GlobalFree(m_handle);
        m_handle = HandleFromValue(0);
    }
}

CGlobalLock::CGlobalLock(HGLOBAL handle)
    : m_handle(handle), m_bytes(static_cast<uint8_t*>(GlobalLock(handle))) {
    if (!m_bytes) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
}

CGlobalLock::~CGlobalLock() {
    GlobalUnlock(m_handle);
}
