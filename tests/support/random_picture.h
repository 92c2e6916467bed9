// Random small layered pictures of any depth and compression, described
// by their layers' bitmaps (SLayeredPicture): several layers of random
// types, modes, opacities, masks, ranges and rectangles reaching outside
// the canvas, vector layers with random shapes and adjustment layers with
// an extension. The same seed gives the same picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "support/layer_blocks.h"
#include "support/layer_model.h"
#include "support/vector_blocks.h"

namespace qvxtest {

// The depths a picture can have: 1 and 4 bits and 8 bits paletted, 8-bit
// grey, 24 bits.
struct SPictureDepth {
    const char* name;
    uint16_t depth;
    uint8_t greyscale;
};

constexpr SPictureDepth kPictureDepths[] = {
    {"1 bit", 1, 0},         {"4 bits", 4, 0},   {"8-bit grey", 8, 1},
    {"8-bit palette", 8, 0}, {"24 bits", 24, 0},
};

class CRandomPicture {
public:
    // With `rasterOnly` set every layer is a raster layer (types 0 to 2),
    // as version 3 stores them.
    explicit CRandomPicture(uint32_t seed, bool rasterOnly = false)
        : m_random(seed), m_rasterOnly(rasterOnly) {}

    SLayeredPicture Make(uint16_t depth, uint8_t greyscale, uint16_t code) {
        const int width = Between(3, 9);
        const int height = Between(3, 8);
        return Make(depth, greyscale, code, width, height);
    }

    // The same on a canvas of `width` x `height`, whose layers' rectangles
    // start and end anywhere around it.
    SLayeredPicture Make(uint16_t depth, uint8_t greyscale, uint16_t code, int width, int height) {
        SLayeredPicture picture;
        picture.depth = depth;
        picture.greyscale = greyscale;
        picture.code = code;
        picture.width = width;
        picture.height = height;
        if (depth < 24 && !greyscale) {
            for (uint32_t i = 0; i < (1u << depth); ++i) {
                picture.palette.push_back(uint32_t(m_random()) & 0xFFFFFF);
            }
        }
        const int count = Between(1, 4);
        for (int i = 0; i < count; ++i) {
            picture.layers.push_back(Layer(picture));
        }
        return picture;
    }

    // A shown raster layer over the whole canvas, Normal at full opacity
    // without ranges: the first layer of most real pictures. Its
    // transparency plane (most of the time) and mask (some of the time) are
    // random like any layer's.
    SLayerModel CanvasLayer(const SLayeredPicture& picture) {
        SLayerModel model;
        model.layer.rect = RECT{0, 0, picture.width, picture.height};
        for (auto& pair : model.layer.ranges) {
            pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
        }
        model.saved = SRectFields{0, 0, picture.width, picture.height};
        const uint32_t indices = picture.depth >= 8 ? 256 : 1u << picture.depth;
        model.layer.image = Bitmap(model.layer.rect, picture.depth == 24 ? 3 : 1, model.saved, 0,
                                   [&] { return uint8_t(uint32_t(Between(0, 255)) % indices); });
        if (Chance(75)) {
            model.layer.transparency =
                Bitmap(model.layer.rect, 1, model.saved, 0, [this] { return PlaneValue(); });
        }
        if (Chance(25)) {
            Mask(model, picture);
        }
        return model;
    }

private:
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    // Mostly random bytes, with fully transparent and fully opaque ones.
    uint8_t PlaneValue() {
        const int pick = Between(0, 9);
        return pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(Between(0, 255));
    }

    RECT Rect(const SLayeredPicture& picture) {
        const int left = Between(-3, picture.width - 1);
        const int top = Between(-3, picture.height - 1);
        const int width = Chance(5) ? 0 : Between(1, picture.width + 3);
        return RECT{left, top, left + width, top + Between(1, picture.height + 2)};
    }

    // A saved rectangle around the bitmap's own (0, 0, width, height): the
    // whole width for 1- and 4-bit images.
    SRectFields Saved(int width, int height, bool wholeWidth) {
        SRectFields r{Between(-1, 1), Between(-1, 1), width + Between(-1, 1),
                      height + Between(-1, 1)};
        if (wholeWidth) {
            r.left = 0;
            r.right = width;
        }
        // Rows of a negative width are refused; an empty run of rows reads
        // nothing.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        return r;
    }

    // A bitmap of the rectangle's size: `value()` inside the saved
    // rectangle, `fill` outside.
    template <class Value>
    reference::SPixels Bitmap(const RECT& rect, int bytes, const SRectFields& saved, uint8_t fill,
                              Value value) {
        reference::SPixels pixels{rect.right - rect.left, rect.bottom - rect.top, {}};
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const bool inside =
                    x >= saved.left && x < saved.right && y >= saved.top && y < saved.bottom;
                for (int c = 0; c < bytes; ++c) {
                    pixels.bytes.push_back(inside ? value() : fill);
                }
            }
        }
        return pixels;
    }

    void Ranges(SLayerModel& model) {
        for (auto& pair : model.layer.ranges) {
            pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
        }
        if (!Chance(30)) {
            return;
        }
        model.blendRangeCount = 5;
        for (auto& pair : model.layer.ranges) {
            for (uint8_t* bounds : {pair.source, pair.destination}) {
                if (Chance(50)) {
                    int b[4] = {Between(0, 255), Between(0, 255), Between(0, 255), Between(0, 255)};
                    std::sort(b, b + 4);
                    for (int i = 0; i < 4; ++i) {
                        bounds[i] = uint8_t(b[i]);
                    }
                }
            }
        }
    }

    void Mask(SLayerModel& model, const SLayeredPicture& picture) {
        const RECT& image = model.layer.rect;
        RECT mask{image.left + Between(-2, 2), image.top + Between(-2, 2),
                  image.right + Between(-2, 2), image.bottom + Between(-2, 2)};
        if (Chance(10)) {
            mask.right = mask.left;
        }
        model.layer.maskRect = mask;
        model.layer.outsideVisible = uint8_t(Chance(50));
        model.layer.maskDisabled = uint8_t(Chance(10));
        if (mask.right <= mask.left || mask.bottom <= mask.top) {
            return; // no plane can be made of an empty rectangle
        }
        model.savedMask = Saved(mask.right - mask.left, mask.bottom - mask.top, false);
        model.layer.mask = Bitmap(mask, 1, model.savedMask, 0, [this] { return PlaneValue(); });
        (void)picture;
    }

    // A vector layer's extension of up to two shapes of any type, with
    // entries of every kind.
    ByteWriter Shapes() {
        std::vector<SShapeFields> shapes(size_t(Between(0, 2)));
        for (SShapeFields& shape : shapes) {
            shape.type = uint16_t(Between(1, 4));
            shape.flags = uint32_t(Between(0, 7));
            shape.name = "shape";
            shape.points.resize(size_t(Between(0, 2)));
            shape.entries.resize(size_t(Between(0, 3)));
            for (SShapeEntryFields& entry : shape.entries) {
                entry.type = uint16_t(Between(1, 3));
                entry.text = "text";
            }
        }
        return VectorExtension(shapes);
    }

    SLayerModel Layer(const SLayeredPicture& picture) {
        SLayerModel model;
        const int pick = Between(1, 100);
        model.layer.type = pick <= 8 ? 4 : pick <= 14 ? 3 : uint32_t(Between(0, 2));
        if (m_rasterOnly && model.layer.type > 2) {
            model.layer.type = uint32_t(Between(0, 2));
        }
        if (model.layer.type == 4) {
            model.extension = AdjustmentExtension(8, {CountingChunk(8)});
        } else if (model.layer.type == 3) {
            model.extension = Shapes();
        }
        model.layer.rect = Rect(picture);
        model.layer.flags = uint8_t(Chance(90) ? 1 : 0);
        model.layer.opacity = uint8_t(Chance(50) ? 255 : Between(0, 255));
        model.layer.mode = uint8_t(Chance(5) ? Between(17, 20) : Between(0, 16));
        Ranges(model);
        const RECT& rect = model.layer.rect;
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        if (width <= 0) {
            return model; // channels of an empty rectangle make no bitmap
        }
        const uint16_t depth = picture.depth;
        model.saved = Saved(width, height, depth < 8);
        const uint32_t indices = depth >= 8 ? 256 : 1u << depth;
        if (Chance(92)) {
            const int bytes = depth == 24 ? 3 : 1;
            model.layer.image = Bitmap(rect, bytes, model.saved, depth == 24 ? 255 : 0, [&] {
                return uint8_t(uint32_t(Between(0, 255)) % indices);
            });
        }
        if (Chance(60)) {
            model.layer.transparency =
                Bitmap(rect, 1, model.saved, 0, [this] { return PlaneValue(); });
        }
        if (Chance(50)) {
            Mask(model, picture);
        }
        return model;
    }

    std::mt19937 m_random;
    bool m_rasterOnly;
};

} // namespace qvxtest
