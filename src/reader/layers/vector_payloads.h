// The payloads of the shapes of a vector extension, by shape type: type 1
// with its entries of 296 bytes (values and texts), types 2 to 4 with a
// name, two styles and entries of 51 bytes.
#pragma once

#include <cstdint>

#include "platform/global_block.h"
#include "reader/read_context.h"

// Fills the 94 bytes of a type-1 payload at `payload` (size field, shape
// data, entry count; the entry block's handle is left to the caller, and
// the do-not-release flag stays 0) from the chunks at the file's position.
// Answers the entry block (empty for no entries).
CGlobalBlock ReadType1Payload(const SReadContext& context, uint8_t* payload);

// The same for the 307 bytes of a payload of types 2 to 4.
CGlobalBlock ReadOtherPayload(const SReadContext& context, uint8_t* payload);
