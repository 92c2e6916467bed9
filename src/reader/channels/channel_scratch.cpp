#include "reader/channels/channel_scratch.h"

#include "platform/global_block.h"

uint8_t* ScratchBytes(SChannelScratch& scratch, uint64_t size) {
    if (scratch.bytes && scratch.size >= size) {
        return scratch.bytes;
    }
    ReleaseScratch(scratch);
    scratch.handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
    scratch.bytes = scratch.handle ? static_cast<uint8_t*>(GlobalLock(scratch.handle)) : nullptr;
    if (!scratch.bytes) {
        ReleaseScratch(scratch);
        return nullptr;
    }
    scratch.size = size;
    return scratch.bytes;
}

void ReleaseScratch(SChannelScratch& scratch) {
    if (scratch.bytes) {
        GlobalUnlock(scratch.handle);
    }
    ReleaseBlock(scratch.handle);
    scratch = SChannelScratch{};
}
