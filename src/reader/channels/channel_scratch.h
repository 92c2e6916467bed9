// The block whole deflate channels are inflated into. A read keeps one for
// all its channels, so that each channel after the first finds it made and
// its pages already touched; it is freed when the read ends.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// A block locked while it is held, never zeroed: every byte a channel
// reads back from it was written first by that channel.
struct SChannelScratch {
    HGLOBAL handle; // zero while there is no block
    uint8_t* bytes;
    uint64_t size;
};

// At least `size` bytes of the scratch. A smaller block is freed before
// the larger one is made, so that the two are never held at once. Null when
// the block cannot be had; the scratch is then empty.
uint8_t* ScratchBytes(SChannelScratch& scratch, uint64_t size);

// Frees the scratch's block; the scratch is empty afterwards.
void ReleaseScratch(SChannelScratch& scratch);

// A scratch freed when the object goes, however its holder ends.
class CChannelScratch {
public:
    CChannelScratch() = default;
    ~CChannelScratch() { ReleaseScratch(m_scratch); }
    CChannelScratch(const CChannelScratch&) = delete;
    CChannelScratch& operator=(const CChannelScratch&) = delete;

    SChannelScratch* Get() { return &m_scratch; }

private:
    SChannelScratch m_scratch{};
};
