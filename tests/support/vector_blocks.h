// Builders of a vector layer's extension (block 13): its shapes (blocks 14)
// with their payload chunks and their styles (blocks 15), field by field,
// so that a test reads as the extension it builds:
//
//   SShapeFields line;                       // a type-1 shape, no entries
//   line.entries = {ValueEntry(1, 7), TextEntry("hi")};
//   layer.extension = VectorExtension({line});
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_writer.h"

namespace qvxtest {

// A shape style: type 1 with two values, type 2 with none.
struct SStyleFields {
    uint16_t type = 1;
    uint32_t first = 0;
    uint32_t second = 0;
};

// One entry of a type-1 shape: types 1 and 3 hold a value, type 2 a text
// with its fields and a style sub-block after it.
struct SShapeEntryFields {
    uint16_t type = 1;
    uint32_t value = 0; // types 1 and 3
    // Type 2.
    std::string text;
    uint32_t flags = 0;               // bits 0 to 2 are read
    std::array<uint32_t, 3> values{}; // at T + 4, T + 8, T + 12
    uint8_t flag = 0;                 // at T + 16
    double number = 0;                // at T + 17
    SStyleFields style;
};

// One entry of a shape of types 2 to 4: six doubles, a flag and a value.
struct SPointFields {
    std::array<double, 6> numbers{};
    uint8_t flag = 0;
    uint16_t value = 0;
};

// One shape sub-block. The defaults describe a type-1 shape without
// entries.
struct SShapeFields {
    uint16_t type = 1;
    uint32_t flags = 0; // bits 0 to 2 are read
    uint32_t first = 0;
    uint32_t second = 0;
    // Type 1: its data chunk (a byte, two values, nine doubles), its entries.
    uint8_t lead = 0;
    std::array<uint32_t, 2> leadValues{};
    std::array<double, 9> numbers{};
    std::vector<SShapeEntryFields> entries;
    // Types 2 to 4: the data chunk (a name, then two flags around a value,
    // two bytes and a double), two styles, the entries.
    std::string name;
    uint8_t nameFlag = 0;
    uint16_t nameValue = 0;
    uint8_t secondFlag = 0;
    std::array<uint8_t, 2> tailBytes{};
    double tailNumber = 0;
    std::array<SStyleFields, 2> styles{};
    std::vector<SPointFields> points;
};

// The style sub-block (block 15): the type chunk, then the data chunk.
ByteWriter ShapeStyleBlock(const SStyleFields& style);
// The entry chunks of a type-1 shape (with the text's style sub-block).
ByteWriter ShapeEntry(const SShapeEntryFields& entry);
// The text entry's data chunk alone (its length at 4, the text at 6...).
ByteWriter TextEntryChunk(const SShapeEntryFields& entry);
// The data chunk of a shape of types 2 to 4.
ByteWriter NamedShapeChunk(const SShapeFields& shape);
// The data chunk of a type-1 shape: a byte, two values, nine doubles.
ByteWriter Type1DataChunk(const SShapeFields& shape);
// The chunk that counts a shape's entries.
ByteWriter EntryCountChunk(uint32_t count);
// A shape chunk: type, flags, two values.
ByteWriter ShapeChunk(const SShapeFields& shape);
// The payload of the shape's type, after its shape chunk: type 1 for type
// 1, the named form for any other type.
ByteWriter ShapePayload(const SShapeFields& shape);
// The shape sub-block (block 14): the shape chunk, then the payload.
ByteWriter ShapeBlock(const SShapeFields& shape);
// Block 13 with the shapes, its chunk stating their number.
ByteWriter VectorExtension(const std::vector<SShapeFields>& shapes);
// The same, with a stated number of shapes of the test's choosing.
ByteWriter VectorExtensionWithCount(uint32_t count, const std::vector<SShapeFields>& shapes);

} // namespace qvxtest
