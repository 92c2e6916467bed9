/*
 * Turns layer models into the two things a test compares: the bytes of a layered file and the
 * picture the reference flattener computes. FieldsOf copies a layer's record fields and cuts its
 * bitmaps down to channel rows; LayeredFileOf does this for the whole picture and hands the result
 * to LayeredFile. ReferencePictureOf gives the same layers, with their bitmaps uncut, to
 * reference::Flatten. Both keep the picture's layer order, so file and reference agree on the
 * stacking.
 */
#include "support/layer_model.h"

namespace qvxtest {

namespace {

SRectFields FieldsOfRect(const RECT& r) {
    return SRectFields{r.left, r.top, r.right, r.bottom};
}

// Rows of the saved rectangle `saved` taken from byte `component` of each
// pixel of `pixels` (`bytes` bytes a pixel); junk where the rectangle
// leaves the bitmap.
ChannelRows SavedRows(const reference::SPixels& pixels, int bytes, int component,
                      const SRectFields& saved) {
    ChannelRows rows;
    // Coordinates are relative to the bitmap, so negative ones lie left of or above it. A
    // rectangle of no height gives no rows, and one of no width gives rows without bytes.
    for (int64_t y = saved.top; y < saved.bottom; ++y) {
        ChannelRow row;
        for (int64_t x = saved.left; x < saved.right; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < pixels.width && y < pixels.height;
            // In a bitmap 5 wide with 3 bytes a pixel, component 1 of x = 2, y = 1 is byte (1 * 5
            // + 2) * 3 + 1 = 22. The junk varies with the position: x = -1, y = 0 gives 0x5A ^
            // 0xF9 = 0xA3.
            row.push_back(inside ? pixels.bytes[size_t((y * pixels.width + x) * bytes + component)]
                                 : uint8_t(0x5A ^ (x * 7 + y)));
        }
        rows.push_back(row);
    }
    return rows;
}

void AddImageChannels(const SLayerModel& model, uint16_t depth, SLayerFields& fields) {
    const reference::SPixels& image = model.layer.image;
    if (!image.Present()) {
        return;
    }
    if (depth == 24) {
        // Kinds 1 red, 2 green, 3 blue; pixels are blue, green, red.
        for (uint16_t kind = 1; kind <= 3; ++kind) {
            // 3 - kind turns the channel kind into the byte within the pixel: red (1) is byte 2,
            // blue (3) is byte 0.
            fields.channels.push_back({0, kind, SavedRows(image, 3, 3 - kind, model.saved)});
        }
    } else if (depth == 8) {
        fields.channels.push_back({0, 0, SavedRows(image, 1, 0, model.saved)});
    } else {
        // The rows are packed over the bitmap's full width and only then picked by height; the
        // saved left and right are not looked at here.
        ChannelRows packed = PackRows(image, depth);
        ChannelRows rows;
        for (int64_t y = model.saved.top; y < model.saved.bottom; ++y) {
            const bool inside = y >= 0 && y < image.height;
            // A row outside the bitmap must be as long as a packed one, so its size comes from
            // packed[0]; this needs an image of at least one row.
            rows.push_back(inside ? packed[size_t(y)] : ChannelRow(packed[0].size(), 0x3C));
        }
        fields.channels.push_back({0, 0, rows});
    }
}

} // namespace

ChannelRows PackRows(const reference::SPixels& pixels, uint16_t depth) {
    // Rounds the row's bits up to 32-bit words: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2
    // words, 8 bytes. The padding stays zero.
    const size_t rowBytes = (size_t(pixels.width) * depth + 31) / 32 * 4;
    ChannelRows rows(size_t(pixels.height), ChannelRow(rowBytes, 0));
    // The depth must divide 8; a larger one would make this 0 and the divisions below invalid.
    const int perByte = 8 / depth;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // The leftmost pixel takes the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
            // 0; at 1 bit x = 0 shifts by 7.
            const int shift = 8 - depth * (x % perByte + 1);
            // Pixels are ORed together, so a value of 1 << depth or more would spill into the bits
            // of its left neighbour.
            rows[size_t(y)][size_t(x / perByte)] |=
                uint8_t(pixels.bytes[size_t(y) * pixels.width + x] << shift);
        }
    }
    return rows;
}

SLayerFields FieldsOf(const SLayerModel& model, uint16_t depth) {
    const reference::SLayer& layer = model.layer;
    SLayerFields fields;
    fields.type = uint8_t(layer.type);
    fields.imageRect = FieldsOfRect(layer.rect);
    fields.savedRect = model.saved;
    fields.opacity = layer.opacity;
    fields.blendMode = layer.mode;
    fields.flags = layer.flags;
    fields.maskRect = FieldsOfRect(layer.maskRect);
    fields.savedMaskRect = model.savedMask;
    fields.maskDisabled = layer.maskDisabled;
    fields.maskOutsideVisible = layer.outsideVisible;
    fields.blendRangeCount = model.blendRangeCount;
    // Each pair takes 8 bytes, source before destination: for k = 1 the source is at 8 to 11 and
    // the destination at 12 to 15. All five pairs are copied whatever blendRangeCount says.
    for (size_t k = 0; k < 5; ++k) {
        for (size_t i = 0; i < 4; ++i) {
            fields.blendRanges[8 * k + i] = layer.ranges[k].source[i];
            fields.blendRanges[8 * k + 4 + i] = layer.ranges[k].destination[i];
        }
    }
    fields.extension = model.extension;
    AddImageChannels(model, depth, fields);
    if (layer.transparency.Present()) {
        fields.channels.push_back({1, 0, SavedRows(layer.transparency, 1, 0, model.saved)});
    }
    // The mask has its own rectangle, so it is cut by savedMask and not by the saved rectangle of
    // the image.
    if (layer.mask.Present()) {
        fields.channels.push_back({2, 0, SavedRows(layer.mask, 1, 0, model.savedMask)});
    }
    return fields;
}

ByteWriter LayeredFileOf(const SLayeredPicture& picture, std::vector<ByteWriter> before) {
    std::vector<SLayerFields> fields;
    for (const SLayerModel& model : picture.layers) {
        fields.push_back(FieldsOf(model, picture.depth));
    }
    if (!picture.palette.empty()) {
        // `before` is the function's own copy, so adding the palette leaves the caller's blocks
        // unchanged.
        before.push_back(PaletteBlock(picture.palette));
    }
    return LayeredFile(fields,
                       LayeredAttributes(picture.width, picture.height, picture.depth,
                                         uint16_t(picture.layers.size()), picture.code,
                                         picture.greyscale),
                       before);
}

reference::SPixels ReferencePictureOf(const SLayeredPicture& picture) {
    std::vector<reference::SLayer> layers;
    for (const SLayerModel& model : picture.layers) {
        layers.push_back(model.layer);
    }
    // Neither the saved rectangles nor the palette are passed on, so the junk bytes written to the
    // file cannot affect the reference.
    return reference::Flatten(picture.width, picture.height, picture.depth, picture.greyscale != 0,
                              layers);
}

} // namespace qvxtest
