// Vector layers read into the recording receiver: the shapes it was handed
// and the entry blocks it kept.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "support/vector_blocks.h"

namespace qvxtest {

// Little-endian values out of payload and entry bytes.
inline uint32_t U32At(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline uint16_t U16At(const uint8_t* bytes) {
    uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline double F64At(const uint8_t* bytes) {
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A vector layer (type 3) over the whole 4 x 3 image with the shapes as
// its extension and one transparency channel of `plane`.
inline SLayerFields VectorLayer(const ByteWriter& extension, uint8_t plane = 200) {
    SLayerFields layer;
    layer.name = "vector";
    layer.type = 3;
    layer.extension = extension;
    layer.channels = {{1, 0, Rows(4, 3, plane)}};
    return layer;
}

// A raster layer with one transparency channel of `plane`.
inline SLayerFields PlaneLayer(const std::string& name, uint8_t plane) {
    SLayerFields layer;
    layer.name = name;
    layer.channels = {{1, 0, Rows(4, 3, plane)}};
    return layer;
}

// The file of `layers` (4 x 3, 24 bits) in compression `code`, with a
// creator block after the bank so that the tests see the read go on.
inline ByteWriter VectorFile(const std::vector<SLayerFields>& layers, uint16_t code = 0) {
    return LayeredFile(layers, LayeredAttributes(4, 3, 24, uint16_t(layers.size()), code))
        .Append(CreatorBlock({CreatorNumber(1, 42)}));
}

// The shapes the receiver was handed, in order.
inline std::vector<SShapeInfo> Shapes(const CRecordingConduit& conduit) {
    std::vector<SShapeInfo> shapes;
    for (size_t i = 0; i < conduit.Count("PutShape"); ++i) {
        shapes.push_back(conduit.Find("PutShape", i)->As<SShapeInfo>());
    }
    return shapes;
}

// The bytes of a kept entry block whose handle sits at `at` in the payload.
inline std::vector<uint8_t> EntryBytes(const SShapeInfo& shape, uint32_t at, size_t size) {
    const HGLOBAL block = HandleFromValue(U32At(shape.payload + at));
    std::vector<uint8_t> bytes;
    if (HandleValue(block) == 0) {
        return bytes;
    }
    const uint8_t* memory = static_cast<const uint8_t*>(GlobalLock(block));
    EXPECT_GE(GlobalSize(block), size);
    bytes.assign(memory, memory + size);
    GlobalUnlock(block);
    return bytes;
}

} // namespace qvxtest
