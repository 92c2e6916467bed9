// The block whole deflate channels are inflated into. A read keeps one for
// all its channels, so that each channel after the first finds it made and
// its pages already touched; it is freed when the read ends.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct SInflatedAhead;

// A 24-bit colour channel inflated and not stored yet: it waits in its own
// block for the next channel of the same bitmap and rectangle, and the two
// colours are then stored in one pass over the bitmap (ReadChannel).
struct SHeldChannel {
    HGLOBAL bitmap; // 0 while nothing is held
    RECT rect;
    uint16_t kind;
    bool unfilled; // the bitmap still waits for its fill
    uint8_t fill;
    HGLOBAL handle; // the block of its rows, locked
    uint8_t* bytes;
    uint64_t size;
};

// A block locked while it is held, never zeroed: every byte a channel
// reads back from it was written first by that channel.
struct SChannelScratch {
    HGLOBAL handle; // zero while there is no block
    uint8_t* bytes;
    uint64_t size;
    SHeldChannel held;
    // The streams of the layer being read inflated ahead, or null.
    SInflatedAhead* ahead;
    // The threads the layer being read stores its rows on (0 or 1: the
    // reading one alone).
    unsigned threads;
};

// At least `size` bytes of the scratch. A smaller block is freed before
// the larger one is made, so that the two are never held at once. Null when
// the block cannot be had; the scratch is then empty.
uint8_t* ScratchBytes(SChannelScratch& scratch, uint64_t size);

// Makes `handle` (locked at `bytes`, `size` bytes) the scratch's block in
// place of its own, which is freed.
void AdoptScratch(SChannelScratch& scratch, HGLOBAL handle, uint8_t* bytes, uint64_t size);

// Frees the scratch's blocks, a held channel's too (unstored: whoever
// holds channels stores them first); the scratch is empty afterwards.
void ReleaseScratch(SChannelScratch& scratch);

// Moves the scratch's block to a held channel, which the caller describes;
// the scratch has no block afterwards.
void HoldScratch(SChannelScratch& scratch, const SHeldChannel& channel);
// Ends the held channel: its block becomes the scratch's again when the
// scratch has none, else it is freed.
void EndHeld(SChannelScratch& scratch);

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
