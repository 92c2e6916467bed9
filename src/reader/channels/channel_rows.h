// Where one channel's rows go in its bitmap, shared by the channel decoder
// (channel.cpp) and its whole-stream fast path (channel_in_view.cpp).
#pragma once

#include <cstdint>

#include "io/file.h"
#include "platform/decode_path.h"
#include "platform/dib_layout.h"
#include "platform/win32.h"
#include "reader/channels/channel_scratch.h"
#include "reader/channels/component_store.h"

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
// start + first + j; the reference path stores one byte at a time.
inline void StoreComponent(const SChannelRows& rows, const uint8_t* decoded, uint8_t* row,
                           EDecodePath path) {
    uint8_t* pixel = row + (rows.start + rows.first) * 3 + rows.component;
    const ESimdLevel level = path == EDecodePath::kFast ? BestSimdLevel() : ESimdLevel::kPlain;
    StoreComponentBytes(level, pixel, rows.component, decoded, rows.size);
}

// Where the rows of a channel of `kind` decoded into `rect` go in the
// bitmap `dib`.
SChannelRows MapChannelRows(const SDibView& dib, uint16_t kind, const RECT& rect);

// A 24-bit colour channel of `bitmap` whose inflated rows may wait for the
// next channel (see ReadChannel): with mayHold they are held in the
// scratch when no held channel pairs with them.
struct SChannelHold {
    HGLOBAL bitmap;
    uint16_t kind;
    bool mayHold;
};

// What a fast path over a file in view did with a channel.
enum class EInView {
    kDecoded,     // the channel is decoded and the file stands after it
    kStepAside,   // nothing stored, the file where it was: decode it step by step
    kOutOfMemory, // the block the path needed cannot be had (nothing stored)
};

// Decodes a channel of compression `code` whose bytes are in view (on the
// fast decode path only), exactly as the step-by-step decoder would:
//   - raw: the kept part of each row stored straight from the view;
//   - run-length: the packets decoded straight from the view;
//   - deflate: the whole stream inflated at once into a scratch block,
//     used only when it is clean and complete (it ends with a good
//     checksum and holds exactly the rows' bytes), the file moved by the
//     exact input it took.
// Steps aside when there is no view, the rows have no bytes, or the data
// is short, damaged, or not exactly the rows (the step-by-step decoder then
// meets the same data and reports it; a run-length channel that ends early
// may have stored rows, which that decoder stores again alike).
// The deflate and run-length paths take their buffer from `scratch` (a
// block of their own, freed on return, when it is null).
// With `fill`, the channel's rows cover every pixel of the 24-bit bitmap,
// which was left unfilled: a raw or deflate channel decoded here writes its
// rows whole, the fill in the other two colours and in the row ends (a
// channel not decoded here writes nothing, as always).
// With `hold` (and a shared scratch), a deflate channel is stored together
// with the channel the scratch holds (the caller has seen that they pair),
// or held itself when hold->mayHold, or stored.
// `statedLength` (0: unknown) is what the channel's header says its data
// takes: a compressed channel asks for that much in view (see ReadChannel).
EInView DecodeChannelInView(vcKFile& file, uint16_t code, const SDibView& dib,
                            const SChannelRows& rows, const RECT& rect, SChannelScratch* scratch,
                            const uint8_t* fill, const SChannelHold* hold,
                            uint32_t statedLength = 0);
