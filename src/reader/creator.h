// The creator block (id 1): a list of keyed text and number fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conduit/records.h"
#include "reader/block_loop.h"
#include "reader/framing.h"
#include "reader/read_context.h"

// Reads the block's fields and delivers SCreatorInfo; the receiver's
// failure ends the read.
void ReadCreator(SBlockHeader& header, SBlockLoop& loop);

// Walks `length` bytes of field entries into a zeroed SCreatorInfo. Keys 0,
// 3, 4 and 5 are texts, kept up to their area's size with the rest of the
// data skipped; keys 1, 2, 6 and 7 are 32-bit numbers, read as 4 bytes
// whatever their stated length; other keys are skipped. Progress follows
// every field. A wrong field magic, or fields whose lengths run past
// `length`, raise ERR_READ.
SCreatorInfo ReadCreatorFields(const SReadContext& context, uint32_t length);

// The text of key `key` as the record keeps it (`*size` bytes, ended by the
// first zero when shorter); null, with `*size` 0, for a key that is no text.
const char* CreatorText(const SCreatorInfo& info, uint16_t key, size_t* size);

// The number of key `key`; 0 for a key that is no number.
uint32_t CreatorNumber(const SCreatorInfo& info, uint16_t key);
