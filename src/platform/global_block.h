// Owners of global-memory blocks and of their locks, in the two failure
// styles of the code that uses them:
//   - ReleaseBlock and CLockedBlock never raise, for code that answers
//     error codes (the read conduit, the tool);
//   - CGlobalBlock and CGlobalLock raise ERR_OUT_OF_MEMORY, for code whose
//     failures are raised (the reader), so that a failure raised while a
//     block is held releases it.
// Both locks are the same lock: CGlobalLock is a CLockedBlock that raises
// when the block cannot be locked.
#pragma once

#include <cstdint>

#include "gwqvx/dib.hpp"
#include "platform/win32.h"

// Frees `block` when it is set and answers the zero handle, so that a record
// field is released and cleared in one statement:
// `layer->mask = ReleaseBlock(layer->mask);` (gwqvx/dib.hpp).
using gwqvx::ReleaseBlock;

// A global-memory block locked for the life of the object; Data() is null
// when the handle is zero or the lock fails (gwqvx/dib.hpp).
using gwqvx::CLockedBlock;

// A block that is freed unless it is handed on.
class CGlobalBlock {
public:
    CGlobalBlock() = default;
    ~CGlobalBlock() { Free(); }
    CGlobalBlock(CGlobalBlock&& other) noexcept : m_handle(other.Release()) {}
    CGlobalBlock& operator=(CGlobalBlock&& other) noexcept;
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;

    // A movable, zero-filled block of `size` bytes; raises ERR_OUT_OF_MEMORY
    // when it cannot be had.
    static CGlobalBlock Allocate(uint64_t size);
    // Takes charge of a block made elsewhere (zero: none).
    static CGlobalBlock Adopt(HGLOBAL handle) {
        CGlobalBlock block;
        block.m_handle = handle;
        return block;
    }

    HGLOBAL Handle() const { return m_handle; }
    bool Empty() const { return HandleValue(m_handle) == 0; }
    // Gives the block up to whoever takes the handle.
    HGLOBAL Release();
    void Free();

private:
    HGLOBAL m_handle = HandleFromValue(0);
};

// Locks a block for the scope of the object; raises ERR_OUT_OF_MEMORY when
// the block cannot be locked.
class CGlobalLock {
public:
    explicit CGlobalLock(HGLOBAL handle);

    uint8_t* Bytes() const { return m_lock.Data(); }

private:
    CLockedBlock m_lock;
};
