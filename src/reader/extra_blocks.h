// The remaining top-level blocks of major version 4 and later: the
// selection (6), the alpha bank (7) with its alpha channels (8), the
// extended data (10) with the EXIF field, and block 11. Each reader is
// called by the block loop with the block's header and raises its
// failures.
#pragma once

#include "platform/win32.h"
#include "reader/block_loop.h"
#include "reader/framing.h"
#include "reader/read_context.h"

// The selection's plane (its mask channels) delivered with PutSelection.
// The body and the first chunk must hold at least 36 bytes.
void ReadSelection(SBlockHeader& header, SBlockLoop& loop);

// Announces the channel count (at least 1) with BeginAlphaChannels, then
// reads each alpha channel when WantAlphaChannels says yes, else moves
// over each by its length with progress.
void ReadAlphaBank(SBlockHeader& header, SBlockLoop& loop);

// One alpha channel (block 8) at the file's position, delivered with
// PutAlphaChannel. Its placement rectangle must lie inside the channel
// rectangle's size (ERR_BAD_FILE otherwise).
void ReadAlphaChannel(SBlockLoop& loop);

// The extended-data fields: key 0 (a 16-bit value) and key 3 (EXIF data,
// parsed when WantExif says yes or is missing); others are moved over.
// Delivers SExtendedInfo, then the parsed EXIF tree with PutExifData.
void ReadExtendedData(SBlockHeader& header, SBlockLoop& loop);

// Loads the data of an EXIF field at the file's position and parses it.
// Answers the parsed tree's head handle, or 0 when the field is empty or
// holds nothing the parser recognises. A field longer than the rest of the
// file raises ERR_READ before anything is allocated; a failure of the
// parser raises its code.
HGLOBAL ReadExifField(const SReadContext& context, const SFieldHeader& field);

// Block 11's 16-bit value and six 32-bit values, into SFormatInfo. Only the
// first chunk is read.
void ReadBlock11(SBlockHeader& header, SBlockLoop& loop);
