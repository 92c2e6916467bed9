// Reading layered files into the recording receiver, which keeps the
// delivered bitmaps so that the tests can look at them.
#pragma once

#include <gtest/gtest.h>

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

// One 24-bit layer's colour channels of `rows` each.
inline std::vector<SChannelFields> ColourChannels(const ChannelRows& red, const ChannelRows& green,
                                                  const ChannelRows& blue) {
    return {{0, 1, red}, {0, 2, green}, {0, 3, blue}};
}

} // namespace qvxtest
