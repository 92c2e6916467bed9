// The vector extension (block 13) of a vector layer: its shapes (blocks
// 14), each with style sub-blocks (blocks 15), read after the layer itself
// has been delivered.
#pragma once

#include <cstdint>
#include <cstring>

#include "conduit/records.h"
#include "platform/global_block.h"
#include "reader/block_loop.h"
#include "reader/read_context.h"

// A shape style as the payloads store it: 12 bytes of three 32-bit values.
struct SShapeStyle {
    uint32_t type;   // 1 or 2
    uint32_t first;  // type 1 only; 0 for type 2
    uint32_t second; // type 1 only; 0 for type 2
};
constexpr uint32_t kShapeStyleBytes = 12;

// A 32-bit value into a shape record's or payload's bytes, at any address.
inline void StoreRecordU32(uint8_t* to, uint32_t value) {
    std::memcpy(to, &value, sizeof value);
}

// Reads the extension at the file's position and delivers its shapes with
// PutShape, then EndShapes when there was at least one. The shape count
// goes to the layer record's shape-count field (the adjustment-type field of
// other layers). The layer bank has moved the file here and moves it back
// after the layer's channels afterwards, whatever happens here. Failures,
// the receiver's included, are raised; an entry block not yet delivered is
// released.
void ReadVectorExtension(SBlockLoop& loop, SLayerInfo& layer);

// Reads one shape sub-block at the file's position into the zeroed `shape`:
// its type (1, or 2 to 4; any other raises ERR_BAD_FILE), its three flag
// bytes (bits 1, 2 and 0 of the stored flags), its two values and its
// payload. Answers the owner of the shape's entry block (empty when it has
// no entries), whose handle is also in the payload: the caller releases it
// or hands it on.
CGlobalBlock ReadShape(const SReadContext& context, SShapeInfo& shape);

// Reads one shape-style sub-block at the file's position. A style of type
// 1 holds two values in a data chunk of at least 12 bytes; one of type 2
// none. Any other type raises ERR_BAD_FILE.
SShapeStyle ReadShapeStyle(const SReadContext& context);

// Stores the style's 12 bytes at `to`.
void StoreShapeStyle(const SShapeStyle& style, uint8_t* to);
