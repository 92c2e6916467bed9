// The image-attributes block (id 0), the first block of every file of
// major version 4 and later: the image's size, depth, compression and
// layer count for everything that follows.
#pragma once

#include <cstdint>

#include "conduit/conduit.h"
#include "conduit/records.h"
#include "reader/chunk.h"
#include "reader/read_context.h"

// Reads block 0 at the file's position into the context and the format
// information, and delivers SImageAttributes (the receiver's answer is
// ignored). Another first block, or a chunk shorter than 46 bytes, raises
// ERR_BAD_FILE; a compression code other than 0, 1 or 2 ERR_BAD_PARAMETER.
void ReadImageAttributes(SReadContext& context, SFormatInfo& formatInfo, const SConduit* table);

// The format information's code for a stored compression code: 0 -> 1
// (uncompressed), 1 -> 7 (run-length), 2 -> 8 (deflate); any other raises
// ERR_BAD_PARAMETER.
uint32_t FormatCompressionCode(uint16_t stored);

// Takes the attribute fields that both version families store in the same
// order, from `base` on in `view` (width, height, resolution, unit,
// compression, depth, planes, colours, greyscale, total size, active layer,
// layer count), into the record and the context; answers the stored
// compression code, not yet checked. A field outside the view raises
// ERR_BAD_FILE.
uint16_t TakeAttributeFields(const CChunkView& view, uint32_t base, SImageAttributes& attributes,
                             SReadContext& context);

// Puts the file length into the record and delivers it; the receiver's
// answer is ignored.
void DeliverImageAttributes(const SReadContext& context, SImageAttributes& attributes,
                            const SConduit* table);
