// One image of the composite image bank (block 16): its attribute
// sub-block (id 17), and its image sub-block, stored as channels (id 9) or
// as one stream in the host's encoding (id 18), read and delivered as the
// full composite or offered as the thumbnail.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/global_block.h"
#include "reader/block_loop.h"
#include "reader/read_context.h"

// Compression code of a composite stored as one encoded stream (block 18);
// codes 0, 1 and 2 are channel compressions.
constexpr uint16_t kEncodedCompositeCode = 3;

// Composite types.
constexpr uint16_t kCompositeFull = 0;
constexpr uint16_t kCompositeThumbnail = 1;

// The fields of a composite-attributes chunk (its first 24 bytes).
struct SCompositeAttributes {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitDepth = 0;
    uint16_t compression = 0;
    uint16_t planes = 0;  // not used
    uint32_t colours = 0; // not used
    uint16_t type = 0;    // kCompositeFull or kCompositeThumbnail; others are ignored
};

// The bitmaps of one composite while it is read; released unless handed on.
struct SCompositeBitmaps {
    CGlobalBlock image;
    CGlobalBlock transparency;
};

// Reads an attribute sub-block (id 17) up to the end of its first chunk.
// Raises ERR_BAD_FILE for another id, a body or chunk shorter than 24
// bytes or a missing chunk, and ERR_READ for a wrong magic.
SCompositeAttributes ReadCompositeAttributes(const SReadContext& context);

// Reads a channel-stored composite (block 9): the chunk with the channel
// count, the palette sub-block below 24 bits, then the channels. Types 5
// and 8 fill the image (the attributes' size and depth, the grey ramp for
// a greyscale file, white for 24 bits), types 6 and 9 the transparency
// plane; the data of other types is not read. A palette is copied into
// the image's colour table: without an image, or with an entry count other
// than the table's, ERR_BAD_PARAMETER. Failures are raised.
void ReadCompositeChannels(SReadContext& context, const SCompositeAttributes& attributes,
                           SCompositeBitmaps& bitmaps);

// Reads an encoded composite (block 18) and has the host's decoder turn it
// into a DIB; answers it, or an empty block when the stream is empty.
// Raises ERR_BAD_FILE without a decoder, when the decoder refuses or
// answers no bitmap or one that is not a whole DIB, and ERR_READ when the
// decoder throws anything. A stream longer than the rest of the file
// raises ERR_READ before anything is allocated.
CGlobalBlock ReadEncodedComposite(SReadContext& context, const SCompositeAttributes& attributes,
                                  VHostDecoder* decoder);

struct SCompositeOutcome {
    KelvorErrorCode code = ERR_NONE;
    // PutCompositeWithAlpha or PutThumbnail was given an image (and the
    // thumbnail was not declined).
    bool delivered = false;
};

// Reads the image sub-block at the file's position and delivers it:
//   - as the full composite with PutCompositeWithAlpha; an image sub-block
//     without an image is dropped with success and nothing delivered;
//   - as the thumbnail: AcceptThumbnail with the candidate's size and the
//     file's, then PutThumbnail only on an answer of exactly 1; any other
//     answer, or PutThumbnail's ERR_DECLINED, answers ERR_DECLINED.
// A missing delivering entry answers ERR_BAD_PARAMETER. Every failure is
// answered, none raised; bitmaps not handed on are released.
SCompositeOutcome ReadCompositeImage(const SCompositeAttributes& attributes, SBlockLoop& loop,
                                     bool asThumbnail);
