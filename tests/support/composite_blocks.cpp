/*
 * Builds the composite image bank from the inside out and, separately, the bitmap bytes a test
 * compares a decoded result with. PatternComposite makes the pixels; ChannelCompositeBlock encodes
 * them for the file, while ExpectedDib lays the same pixels out as a DIB without going through the
 * encoders. The lower-level builders take counts, kinds and images as given, so tests can also
 * assemble unusual banks. The last two functions copy bytes out of and into global memory.
 */
#include "support/composite_blocks.h"

#include <cstring>

namespace qvxtest {

namespace {

constexpr uint16_t kChannelImage = 5;
constexpr uint16_t kChannelTransparency = 6;

// Rounds a row's bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 4 words or 16
// bytes. The product is taken in 64 bits because width times depth can exceed 32.
uint32_t DibStride(uint32_t width, uint32_t depth) {
    return static_cast<uint32_t>(((uint64_t(width) * depth + 31) / 32) * 4);
}

// Bytes of one channel row: whole 32-bit words below 8 bits, a byte per
// pixel at 8 and 24 bits.
uint32_t ChannelRowBytes(uint32_t width, uint32_t depth) {
    // The two sizes differ at 8 bits: for a width of 5 the channel row has 5 bytes and the DIB row
    // 8. At 4 bits both have 4, so the channel row already carries its padding.
    return depth < 8 ? DibStride(width, depth) : width;
}

uint32_t PaletteEntries(uint32_t depth) {
    // Depths 1, 4 and 8 give 2, 16 and 256 entries; 24 bits has no colour table.
    return depth < 24 ? 1u << depth : 0u;
}

} // namespace

ByteWriter CompositeAttributesBlock(const SCompositeFields& fields) {
    return Block(17, Chunk(ByteWriter()
                               .I32(fields.width)
                               .I32(fields.height)
                               .U16(fields.bitDepth)
                               .U16(fields.compression)
                               .U16(fields.planes)
                               .U32(fields.colours)
                               .U16(fields.type)));
}

ByteWriter ChannelSubBlock(uint16_t bitmapType, uint16_t kind, const std::vector<uint8_t>& data) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    return Block(5, Chunk(ByteWriter().U32(size).U32(size).U16(bitmapType).U16(kind)).Bytes(data));
}

ByteWriter ChannelCompositeBlockOf(const std::vector<ByteWriter>& channels,
                                   const std::vector<uint32_t>* palette) {
    // The count covers the channels only; the palette sub-block added below is not part of it.
    ByteWriter body = Chunk(ByteWriter().U16(1).U16(static_cast<uint32_t>(channels.size())));
    if (palette) {
        ByteWriter entries = Chunk(ByteWriter().U32(static_cast<uint32_t>(palette->size())));
        for (uint32_t entry : *palette) {
            entries.U32(entry);
        }
        body.Append(Block(2, entries));
    }
    for (const ByteWriter& channel : channels) {
        body.Append(channel);
    }
    return Block(9, body);
}

ByteWriter EncodedCompositeBlock(const std::vector<uint8_t>& data) {
    return Block(18,
                 Chunk(ByteWriter().U32(static_cast<uint32_t>(data.size())).Zeros(6)).Bytes(data));
}

ByteWriter CompositeBank(const std::vector<SCompositeFields>& attributes,
                         const std::vector<ByteWriter>& images, size_t trailing) {
    // The count comes from the attributes alone, so a caller can pass more or fewer images than it
    // announces.
    ByteWriter body = Chunk(ByteWriter().U32(static_cast<uint32_t>(attributes.size())));
    for (const SCompositeFields& fields : attributes) {
        body.Append(CompositeAttributesBlock(fields));
    }
    for (const ByteWriter& image : images) {
        body.Append(image);
    }
    return Block(16, body.Fill(trailing, 0x5A));
}

SStoredComposite PatternComposite(const SCompositeFields& fields, uint32_t seed, bool withAlpha) {
    SStoredComposite composite;
    composite.fields = fields;
    const uint32_t width = static_cast<uint32_t>(fields.width);
    const uint32_t height = static_cast<uint32_t>(fields.height);
    const uint32_t planes = fields.bitDepth == 24 ? 3 : 1;
    for (uint32_t k = 0; k < planes; ++k) {
        // Each plane gets its own seed so that swapped planes show up in a comparison: with seed
        // 1, red uses 1, green 2 and blue 3, and the transparency channel 8.
        composite.colour.push_back(
            PatternRows(ChannelRowBytes(width, fields.bitDepth), height, seed + k));
    }
    if (withAlpha) {
        // Transparency is a byte per pixel at every depth, so its rows are `width` long even where
        // the colour rows are packed.
        composite.alpha = PatternRows(width, height, seed + 7);
    }
    for (uint32_t i = 0; i < PaletteEntries(fields.bitDepth); ++i) {
        // The mask keeps the reserved top byte 0 once the product outgrows 24 bits, as it does for
        // entry 255. With seed 1, entry 1 is 0x030508.
        composite.palette.push_back((i * 0x030507u + seed) & 0xFFFFFFu);
    }
    return composite;
}

ByteWriter ChannelCompositeBlock(const SStoredComposite& composite) {
    // A code the encoder does not know stores the rows raw.
    const uint16_t code = composite.fields.compression <= 2 ? composite.fields.compression : 0;
    std::vector<ByteWriter> channels;
    const bool trueColour = composite.fields.bitDepth == 24;
    for (size_t k = 0; k < composite.colour.size(); ++k) {
        // True-colour planes are numbered 1, 2, 3 in the order red, green, blue; the single plane
        // of a paletted image has kind 0.
        const uint16_t kind = trueColour ? static_cast<uint16_t>(k + 1) : 0;
        channels.push_back(
            ChannelSubBlock(kChannelImage, kind, EncodeChannel(code, composite.colour[k])));
    }
    // Emptiness is the only sign of a missing transparency channel, so a composite of height 0
    // gets none either.
    if (!composite.alpha.empty()) {
        channels.push_back(
            ChannelSubBlock(kChannelTransparency, 0, EncodeChannel(code, composite.alpha)));
    }
    const bool paletted = composite.fields.bitDepth < 24;
    return ChannelCompositeBlockOf(channels, paletted ? &composite.palette : nullptr);
}

ByteWriter CompositeBankOf(const std::vector<SStoredComposite>& composites) {
    std::vector<SCompositeFields> attributes;
    std::vector<ByteWriter> images;
    for (const SStoredComposite& composite : composites) {
        attributes.push_back(composite.fields);
        // Attributes and images are pushed in the same pass, which keeps the nth image paired with
        // the nth attributes block.
        images.push_back(ChannelCompositeBlock(composite));
    }
    return CompositeBank(attributes, images);
}

std::vector<uint8_t> ExpectedDib(const SStoredComposite& composite) {
    const uint32_t width = static_cast<uint32_t>(composite.fields.width);
    const uint32_t height = static_cast<uint32_t>(composite.fields.height);
    const uint32_t depth = composite.fields.bitDepth;
    const uint32_t stride = DibStride(width, depth);
    const uint32_t colours = PaletteEntries(depth);
    ByteWriter dib;
    // These are the BITMAPINFOHEADER fields in order; the positive height declares the rows
    // bottom-up.
    dib.U32(40).I32(composite.fields.width).I32(composite.fields.height).U16(1).U16(depth);
    dib.U32(0).U32(stride * height).U32(0).U32(0).U32(colours).U32(colours);
    for (uint32_t entry : composite.palette) {
        dib.U32(entry);
    }
    std::vector<uint8_t> bytes = std::move(dib).Take();
    const size_t start = bytes.size();
    // 24-bit bitmaps start white, padding included; the others start at 0.
    bytes.resize(start + size_t(stride) * height, depth == 24 ? 255 : 0);
    for (uint32_t y = 0; y < height; ++y) {
        // The composite's rows run from the top and the DIB's from the bottom: with height 3, row
        // 0 goes two strides in, to the last place.
        uint8_t* row = bytes.data() + start + size_t(height - 1 - y) * stride;
        if (depth == 24) {
            for (uint32_t x = 0; x < width; ++x) {
                // A DIB pixel is stored blue, green, red, so the planes are read in reverse order.
                row[3 * x] = composite.colour[2][y][x];
                row[3 * x + 1] = composite.colour[1][y][x];
                row[3 * x + 2] = composite.colour[0][y][x];
            }
        } else {
            // Copies only the bytes the channel row has. At 8 bits and width 5 that is 5 of the 8
            // in the stride, and the other 3 keep the fill value 0.
            std::memcpy(row, composite.colour[0][y].data(), composite.colour[0][y].size());
        }
    }
    return bytes;
}

std::vector<uint8_t> ExpectedPlane(uint32_t width, uint32_t height, const ChannelRows& rows,
                                   int32_t left, int32_t top) {
    const uint32_t stride = DibStride(width, 8);
    ByteWriter dib;
    dib.U32(40).U32(width).U32(height).U16(1).U16(8);
    dib.U32(0).U32(stride * height).U32(0).U32(0).U32(256).U32(256);
    for (uint32_t i = 0; i < 256; ++i) {
        // Repeats the index in blue, green and red, so entry 0x7F is 0x7F7F7F.
        dib.U32(i * 0x010101u);
    }
    std::vector<uint8_t> bytes = std::move(dib).Take();
    const size_t start = bytes.size();
    bytes.resize(start + size_t(stride) * height, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Signed 64-bit coordinates let a negative corner work and make the comparisons with the
        // unsigned sizes below signed too. With `left` -1, the first column falls at -1 and is
        // dropped, and the second lands in column 0.
        const int64_t y = top + int64_t(r);
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int64_t x = left + int64_t(c);
            if (y >= 0 && y < height && x >= 0 && x < width) {
                bytes[start + size_t(height - 1 - y) * stride + size_t(x)] = rows[r][c];
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> GlobalBytes(HGLOBAL handle) {
    if (!handle) {
        return {};
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    // A block that cannot be locked gives the same empty result as handle 0, so a caller cannot
    // tell the two apart.
    if (!bytes) {
        return {};
    }
    std::vector<uint8_t> copy(bytes, bytes + GlobalSize(handle));
    GlobalUnlock(handle);
    return copy;
}

HGLOBAL NewGlobalBlock(const std::vector<uint8_t>& bytes) {
    // GHND makes the block movable and zeroed, so its address has to come from GlobalLock. An
    // empty input skips the copy, and a failed allocation is returned as 0. The caller frees the
    // block.
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    if (block && !bytes.empty()) {
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

} // namespace qvxtest
