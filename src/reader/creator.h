// The creator block (id 1): a list of keyed text and number fields.
#pragma once

#include <cstdint>

#include "conduit/records.h"
#include "reader/block_loop.h"
#include "reader/framing.h"
#include "reader/read_context.h"

// Reads the block's fields and delivers SCreatorInfo; the receiver's
// failure ends the read.
void ReadCreator(SBlockHeader& header, SBlockLoop& loop);

// Reads or skips one field's data into `record`; the file stands after the
// field's header.
typedef void (*FieldReader)(vcKFile& file, const SFieldHeader& field, void* record);

// Walks `length` bytes of field entries from the file's position: reads
// each field's header, hands it to `read`, reports progress (a stop answer
// raises ERR_CANCELLED) and counts the field's stated length and header
// off. A wrong field magic, or fields whose lengths run past `length`,
// raise ERR_READ.
void ReadFieldEntries(const SReadContext& context, uint32_t length, FieldReader read, void* record);

// Walks `length` bytes of field entries into a zeroed SCreatorInfo. Keys 0,
// 3, 4 and 5 are texts, kept up to their area's size with the rest of the
// data skipped; keys 1, 2, 6 and 7 are 32-bit numbers, read as 4 bytes
// whatever their stated length; other keys are skipped. Progress follows
// every field. A wrong field magic, or fields whose lengths run past
// `length`, raise ERR_READ.
SCreatorInfo ReadCreatorFields(const SReadContext& context, uint32_t length);
