// The block readers of major version 3. Each is called by the version-3
// block loop right after the block's 14-byte header, reads exactly what it
// interprets (the loop reads the next header where it stops), delivers what
// it reads, and raises its failures and the receiver's.
#pragma once

#include "conduit/conduit.h"
#include "conduit/records.h"
#include "reader/chunk.h"
#include "reader/read_context.h"
#include "reader/v3/v3_framing.h"

// What the version-3 loop knows while it walks the blocks.
struct SBlockLoopV3 {
    SReadContext* context = nullptr;
    const SConduit* table = nullptr;
    SFormatInfo* formatInfo = nullptr;
    bool thumbnailWanted = false; // WantThumbnail, asked once when the loop starts
    bool thumbnailDone = false;   // a thumbnail block was delivered
};

// Block 0, which must come first: 38 bytes or more of leading data with the
// image's size, depth, compression and layer count, into the context and the
// format information; delivers SImageAttributes (its answer ignored).
// Another first block or shorter leading data raises ERR_BAD_FILE, a
// compression code other than 0, 1 or 2 ERR_BAD_PARAMETER.
void ReadImageAttributesV3(SReadContext& context, SFormatInfo& formatInfo, const SConduit* table);

// Block 1: the field entries that make up its leading data, into
// SCreatorInfo as the later versions' creator block fills it.
void ReadCreatorV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 2: the entry count in 4 or more bytes of leading data, then the
// entries, delivered with PutPalette.
void ReadPaletteV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 3 (no leading data; the loop checks that): as many layer blocks as
// the image attributes announce, each delivered with PutLayer.
void ReadLayerBankV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 6: the selection plane, delivered with PutSelection.
void ReadSelectionV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 7: announces its alpha channels and reads them (blocks 8) when the
// receiver wants them, else moves over them.
void ReadAlphaBankV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 9: the small composite image, offered as the thumbnail. Answers
// whether it was delivered; false when the receiver declined it (not
// accepted, or PutThumbnail answered ERR_DECLINED).
bool ReadCompositeV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 10: the field entries of its leading data; key 0 gives the 16-bit
// value of SExtendedInfo (two bytes read), every other key is moved over.
// This version stores no EXIF data. Delivers PutExtendedInfo.
void ReadExtendedDataV3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Block 11: 539 bytes or more of leading data into the format information
// (a 16-bit value, 513 bytes, six 32-bit values); nothing is delivered.
void ReadBlock11V3(SBlockHeaderV3& header, SBlockLoopV3& loop);

// Loads the block's leading data after checking that it has at least
// `minimum` bytes (else ERR_BAD_FILE).
void ReadLeadingAtLeast(const SReadContext& context, SBlockHeaderV3& header, uint32_t minimum);

// Copies a zero-terminated name of a 256-byte field at `offset`: the bytes
// before its first zero, at most 255 of them, and a terminating zero.
void CopyTerminatedName(const CChunkView& view, uint32_t offset, char* to);
