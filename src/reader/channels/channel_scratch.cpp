/*
 * Keeps up to two locked global blocks, one being filled and one held for a later channel, and
 * moves ownership between them by copying handle, pointer and size together, never the bytes.
 */
#include "reader/channels/channel_scratch.h"

#include <cstdint>

#include "platform/decode_limits.h"
#include "platform/global_block.h"

namespace {

// A null `bytes` means the block was never locked, so a handle whose lock failed is released
// without an unlock.
void FreeLocked(HGLOBAL& handle, uint8_t*& bytes) {
    if (bytes) {
        GlobalUnlock(handle);
    }
    ReleaseBlock(handle);
    bytes = nullptr;
}

} // namespace

uint8_t* ScratchBytes(SChannelScratch& scratch, uint64_t size) {
    // A larger block is reused as it is: with 300 bytes kept, a request for 200 returns the same
    // pointer and the size stays 300.
    if (scratch.bytes && scratch.size >= size) {
        return scratch.bytes;
    }
    FreeLocked(scratch.handle, scratch.bytes);
    // Cleared before the early returns, so a failure leaves no stale size beside a null pointer.
    scratch.size = 0;
    // Exactly the bytes asked for: a large block is mapped in whole huge
    // pages, and a channel's rows are often a whole number of them.
    if (size > SIZE_MAX || !AdmitBlock(size)) {
        return nullptr;
    }
    scratch.handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
    scratch.bytes = scratch.handle ? static_cast<uint8_t*>(GlobalLock(scratch.handle)) : nullptr;
    if (!scratch.bytes) {
        FreeLocked(scratch.handle, scratch.bytes);
        return nullptr;
    }
    scratch.size = size;
    return scratch.bytes;
}

void AdoptScratch(SChannelScratch& scratch, HGLOBAL handle, uint8_t* bytes, uint64_t size) {
    FreeLocked(scratch.handle, scratch.bytes);
    scratch.handle = handle;
    scratch.bytes = bytes;
    scratch.size = size;
}

void ReleaseScratch(SChannelScratch& scratch) {
    FreeLocked(scratch.handle, scratch.bytes);
    FreeLocked(scratch.held.handle, scratch.held.bytes);
    // Also resets `ahead` and `threads`; what `ahead` points to is not freed here.
    scratch = SChannelScratch{};
}

void HoldScratch(SChannelScratch& scratch, const SHeldChannel& channel) {
    FreeLocked(scratch.held.handle, scratch.held.bytes);
    scratch.held = channel;
    // The caller's own block fields are overwritten.
    scratch.held.handle = scratch.handle;
    scratch.held.bytes = scratch.bytes;
    scratch.held.size = scratch.size;
    // The block now belongs to `held`; keeping it here too would free it twice.
    scratch.handle = 0;
    scratch.bytes = nullptr;
    scratch.size = 0;
}

void EndHeld(SChannelScratch& scratch) {
    SHeldChannel& held = scratch.held;
    if (!scratch.bytes) {
        scratch.handle = held.handle;
        scratch.bytes = held.bytes;
        scratch.size = held.size;
    } else {
        FreeLocked(held.handle, held.bytes);
    }
    held = SHeldChannel{};
}
