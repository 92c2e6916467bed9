// Where one channel's rows go in its bitmap, shared by the channel decoder
// (channel.cpp) and its whole-stream fast path (channel_in_view.cpp).
#pragma once

#include <cstdint>

#include "io/file.h"
#include "platform/dib_layout.h"
#include "platform/win32.h"

// The bytes of each channel row and the part of it kept. Channel byte i
// goes to bitmap-row byte start + i (1, 4 and 8 bits) or to pixel
// start + i (24 bits); bytes [first, first + size) land inside the row.
struct SChannelRows {
    uint32_t count;
    int64_t start;
    uint32_t first;
    uint32_t size;
    uint32_t component; // 24 bits: the byte of the pixel the channel fills
};

// 24 bits: byte j of the decoded row into its colour of pixel
// start + first + j.
inline void StoreComponent(const SChannelRows& rows, const uint8_t* decoded, uint8_t* row) {
    uint8_t* pixel = row + (rows.start + rows.first) * 3 + rows.component;
    for (uint32_t j = 0; j < rows.size; ++j) {
        pixel[3 * j] = decoded[j];
    }
}

// A deflate channel whose compressed bytes are all in view (and the fast
// decode path on): the whole stream inflated at once, the kept part of
// each row stored, the file moved to the stream's end. Answers false,
// with nothing stored and the file where it was, whenever that cannot be
// done cleanly (no view, a stream that is damaged, cut short, or holds
// more or fewer bytes than the rows, no memory for the rows); the caller
// then decodes the channel step by step.
bool DecodeWholeDeflateChannel(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                               const RECT& rect);

// A raw channel whose bytes are all in view (and the fast decode path
// on): the kept part of each row stored straight from the view, the file
// moved past the rows. False, with nothing stored, when the file holds
// fewer bytes than the rows or has no view.
bool DecodeRawChannelInView(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                            const RECT& rect);

// A run-length channel whose bytes are in view (and the fast decode path
// on): the packets decoded straight from the view, the file moved past the
// last one. Answers false when the data ends before the rows do, or there
// is no view or no memory for a row; the caller then decodes the channel
// step by step from its start, which stores the same bytes again, meets
// the same end and reports it.
bool DecodeRunLengthChannelInView(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                                  const RECT& rect);
