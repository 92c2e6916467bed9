// Reading layered files into the recording receiver, which keeps the
// delivered bitmaps so that the tests can look at them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dib_view.h"
#include "support/layer_blocks.h"
#include "support/reader_run.h"

namespace qvxtest {

// A run that wants the layers and keeps what it is handed.
class CLayerRun : public CReaderRun {
public:
    explicit CLayerRun(const ByteWriter& bytes) : CReaderRun(bytes) {
        conduit.SetAnswer("WantLayers", 1);
        conduit.KeepHandles(true);
    }

    // The layer records delivered, in order.
    std::vector<SLayerInfo> Layers() const {
        std::vector<SLayerInfo> layers;
        for (size_t i = 0; i < conduit.Count("PutLayer"); ++i) {
            layers.push_back(conduit.Find("PutLayer", i)->As<SLayerInfo>());
        }
        return layers;
    }
};

// The plane's or 8-bit image's bytes, row by row from the top.
inline std::vector<std::vector<uint8_t>> PlaneRows(HGLOBAL plane) {
    CDibView view(plane);
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = 0; view.Valid() && y < view.Height(); ++y) {
        rows.emplace_back(view.Row(y), view.Row(y) + view.Width());
    }
    return rows;
}

// A layer whose fields all differ from the defaults, without channels,
// and with a name of 300 bytes whose 255th is 'x'.
inline SLayerFields DistinctLayerFields() {
    SLayerFields fields;
    fields.name = std::string(300, 'n');
    fields.name[254] = 'x';
    fields.imageRect = {100, 200, 104, 203};
    fields.savedRect = {2, 3, 12, 13};
    fields.opacity = 77;
    fields.blendMode = 13;
    fields.flags = 0x81;
    fields.transparencyProtected = 7;
    fields.linkGroup = 5;
    fields.maskRect = {-1, -2, 3, 4};
    fields.maskLinked = 2;
    fields.maskDisabled = 3;
    fields.maskOutsideVisible = 9;
    fields.blendRangeCount = 2;
    for (size_t i = 0; i < fields.blendRanges.size(); ++i) {
        fields.blendRanges[i] = uint8_t(i * 3);
    }
    fields.extraChunkBytes = 9;
    return fields;
}

template <class T> T Val(T value) {
    return value;
}

// The record of DistinctLayerFields as every version delivers it; the
// layer type is left to the caller.
inline void ExpectDistinctLayerRecord(const SLayerInfo& layer) {
    EXPECT_EQ(Val(layer.size), 1599u);
    EXPECT_EQ(std::string(layer.name), std::string(254, 'n') + "x") << "the first 255 bytes";
    const SRect image = layer.imageRect;
    const SRect saved = layer.savedRect;
    const SRect mask = layer.maskRect;
    EXPECT_EQ(image.left, 100);
    EXPECT_EQ(image.bottom, 203);
    EXPECT_EQ(saved.left, 102) << "made absolute";
    EXPECT_EQ(saved.top, 203);
    EXPECT_EQ(saved.right, 112);
    EXPECT_EQ(saved.bottom, 213);
    EXPECT_EQ(mask.left, -1);
    EXPECT_EQ(mask.bottom, 4);
    EXPECT_EQ(Val(layer.opacity), 77);
    EXPECT_EQ(Val(layer.blendMode), 13);
    EXPECT_EQ(Val(layer.flags), 0x83) << "bit 1 for the mask rectangle";
    EXPECT_EQ(Val(layer.transparencyProtected), 1);
    EXPECT_EQ(Val(layer.linkGroup), 5);
    EXPECT_EQ(Val(layer.maskLinked), 1);
    EXPECT_EQ(Val(layer.maskDisabled), 1);
    EXPECT_EQ(Val(layer.maskOutsideVisible), 1);
    EXPECT_EQ(Val(layer.blendRangeCount), 2);
    EXPECT_EQ(layer.blendRanges[0].source[1], 3);
    EXPECT_EQ(layer.blendRanges[4].destination[3], 117);
    EXPECT_EQ(Val(layer.image), 0u) << "no channels, no bitmaps";
    EXPECT_EQ(Val(layer.transparency), 0u);
    EXPECT_EQ(Val(layer.mask), 0u);
}

// One 24-bit layer's colour channels of `rows` each.
inline std::vector<SChannelFields> ColourChannels(const ChannelRows& red, const ChannelRows& green,
                                                  const ChannelRows& blue) {
    return {{0, 1, red}, {0, 2, green}, {0, 3, blue}};
}

} // namespace qvxtest
