// Owners of global-memory blocks for the reader: a block that is freed
// unless it is handed on, and a lock that is undone at the end of its scope.
// Both make sure that a failure raised while a block is held releases it.
#pragma once

#include <cstdint>

#include "platform/win32.h"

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
    ~CGlobalLock();
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

    uint8_t* Bytes() const { return m_bytes; }

private:
    HGLOBAL m_handle;
    uint8_t* m_bytes;
};
