/*
 * Turns the plain field structs of a test into the bytes of a vector layer's extension, from the
 * outside in. VectorExtension leads through ShapeBlock to ShapePayload, which picks one of two
 * layouts by the shape's type, and each builder returns a fresh ByteWriter that its caller wraps
 * or appends to. Order in the output is order of appending. The counts come from the containers'
 * sizes, except in VectorExtensionWithCount, where the stated number need not match the shapes
 * that follow.
 */
#include "support/vector_blocks.h"

namespace qvxtest {

namespace {

// The length is in bytes, so a UTF-8 text counts more than its characters. Returning the writer
// lets the fixed fields be chained on after the text.
ByteWriter& Name(ByteWriter& out, const std::string& name) {
    return out.U16(static_cast<uint32_t>(name.size())).Text(name);
}

} // namespace

ByteWriter ShapeStyleBlock(const SStyleFields& style) {
    ByteWriter data;
    // Other types leave data empty, but its chunk is still appended below, so a style block has
    // two chunks whatever its type.
    if (style.type == 1) {
        data.U32(style.first).U32(style.second);
    }
    return Block(15, Chunk(ByteWriter().U16(style.type)).Append(Chunk(data)));
}

ByteWriter TextEntryChunk(const SShapeEntryFields& entry) {
    ByteWriter fields;
    Name(fields, entry.text)
        .U32(entry.flags)
        .U32(entry.values[0])
        .U32(entry.values[1])
        .U32(entry.values[2])
        .U8(entry.flag)
        .F64(entry.number);
    return Chunk(fields);
}

ByteWriter ShapeEntry(const SShapeEntryFields& entry) {
    ByteWriter out = Chunk(ByteWriter().U16(entry.type));
    // The text and style fields reach the bytes for type 2 alone; for other types they are ignored
    // and value is written.
    if (entry.type == 2) {
        return out.Append(TextEntryChunk(entry)).Append(ShapeStyleBlock(entry.style));
    }
    return out.Append(Chunk(ByteWriter().U32(entry.value)));
}

ByteWriter NamedShapeChunk(const SShapeFields& shape) {
    ByteWriter fields;
    Name(fields, shape.name)
        .U8(shape.nameFlag)
        .U16(shape.nameValue)
        .U8(shape.secondFlag)
        .U8(shape.tailBytes[0])
        .U8(shape.tailBytes[1])
        .F64(shape.tailNumber);
    return Chunk(fields);
}

ByteWriter Type1DataChunk(const SShapeFields& shape) {
    ByteWriter data;
    data.U8(shape.lead).U32(shape.leadValues[0]).U32(shape.leadValues[1]);
    for (double number : shape.numbers) {
        data.F64(number);
    }
    return Chunk(data);
}

ByteWriter EntryCountChunk(uint32_t count) {
    return Chunk(ByteWriter().U32(count));
}

ByteWriter ShapeChunk(const SShapeFields& shape) {
    return Chunk(ByteWriter().U16(shape.type).U32(shape.flags).U32(shape.first).U32(shape.second));
}

ByteWriter ShapePayload(const SShapeFields& shape) {
    ByteWriter out;
    // Type 1 counts and writes entries, other types points. Filling the container of the other
    // form changes nothing in the output.
    if (shape.type == 1) {
        out.Append(Type1DataChunk(shape)).Append(EntryCountChunk(uint32_t(shape.entries.size())));
        for (const SShapeEntryFields& entry : shape.entries) {
            out.Append(ShapeEntry(entry));
        }
        return out;
    }
    out.Append(NamedShapeChunk(shape))
        .Append(ShapeStyleBlock(shape.styles[0]))
        .Append(ShapeStyleBlock(shape.styles[1]))
        .Append(EntryCountChunk(uint32_t(shape.points.size())));
    for (const SPointFields& point : shape.points) {
        ByteWriter fields;
        for (double number : point.numbers) {
            fields.F64(number);
        }
        out.Append(Chunk(fields.U8(point.flag).U16(point.value)));
    }
    return out;
}

ByteWriter ShapeBlock(const SShapeFields& shape) {
    return Block(14, ShapeChunk(shape).Append(ShapePayload(shape)));
}

ByteWriter VectorExtension(const std::vector<SShapeFields>& shapes) {
    return VectorExtensionWithCount(uint32_t(shapes.size()), shapes);
}

ByteWriter VectorExtensionWithCount(uint32_t count, const std::vector<SShapeFields>& shapes) {
    ByteWriter body = Chunk(ByteWriter().U32(count));
    for (const SShapeFields& shape : shapes) {
        body.Append(ShapeBlock(shape));
    }
    return Block(13, body);
}

} // namespace qvxtest
