// A read of the layers' records only against a full read of the same files:
// the same records (no bitmaps, but storedBitmaps says which the full read
// made), the same answer, and the composite bank left unread. Channel data
// is passed over by its stored lengths, and decoded where they mislead.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/composite_blocks.h"
#include "support/leak_check.h"
#include "support/random_picture.h"
#include "support/reader_run.h"
#include "support/sample_files.h"

namespace {

using namespace qvxtest;

struct SRead {
    KelvorErrorCode code;
    std::vector<SLayerInfo> layers;
    size_t compositesDelivered;
};

SRead ReadLayers(const std::vector<uint8_t>& bytes, uint8_t reading, uint32_t pixelLayer = 0) {
    CReaderRun run(bytes);
    run.conduit.SetAnswer("WantLayers", 1);
    run.state.layerReading = reading;
    run.state.pixelLayer = pixelLayer;
    SRead read{run.Read(), {}, 0};
    read.compositesDelivered = run.conduit.Count("PutCompositeWithAlpha");
    for (const SConduitCall& call : run.conduit.Calls()) {
        if (call.name == "PutLayer") {
            read.layers.push_back(call.As<SLayerInfo>());
        }
    }
    return read;
}

// The record of a full read as a read of the records gives it.
SLayerInfo AsRecord(SLayerInfo layer) {
    layer.storedBitmaps =
        uint8_t((layer.image ? kStoredImage : 0) | (layer.transparency ? kStoredTransparency : 0) |
                (layer.mask ? kStoredMask : 0));
    layer.image = 0;
    layer.transparency = 0;
    layer.mask = 0;
    return layer;
}

void ExpectSameRecords(const std::vector<uint8_t>& bytes) {
    const SRead full = ReadLayers(bytes, kReadEverything);
    const SRead records = ReadLayers(bytes, kReadLayerRecords);
    if (full.code == ERR_NONE) {
        EXPECT_EQ(records.code, ERR_NONE);
    }
    if (full.code != ERR_NONE || records.code != ERR_NONE) {
        return;
    }
    EXPECT_EQ(records.compositesDelivered, 0u);
    ASSERT_EQ(records.layers.size(), full.layers.size());
    for (size_t i = 0; i < full.layers.size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        SLayerInfo expected = AsRecord(full.layers[i]);
        SLayerInfo got = records.layers[i];
        EXPECT_EQ(got.storedBitmaps, expected.storedBitmaps);
        EXPECT_EQ(got.image, HGLOBAL(0));
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
    }
}

TEST(LayerRecords, SampleFilesGiveTheFullReadsRecords) {
    for (const SSampleFile& sample : MixedSampleFiles(4)) {
        SCOPED_TRACE(sample.name);
        CLeakCheck leaks;
        ExpectSameRecords(sample.bytes);
    }
}

// Every prefix: a read of the records succeeds wherever the full read does,
// a last channel cut in its checksum included.
TEST(LayerRecords, PrefixesReadWhereTheFullReadDoes) {
    for (const SSampleFile& sample : MixedSampleFiles(6)) {
        if (sample.name != "v4-24-bits-code2" && sample.name != "v4-8-bit-grey-code1" &&
            sample.name != "v3-24-bits-code0") {
            continue;
        }
        for (size_t size = 0; size <= sample.bytes.size(); ++size) {
            SCOPED_TRACE(sample.name + " cut to " + std::to_string(size));
            ExpectSameRecords(
                std::vector<uint8_t>(sample.bytes.begin(), sample.bytes.begin() + size));
        }
    }
}

// Stored lengths that lie (too short, too long, past the end): the channels
// are then decoded to find their ends, and the records still come.
TEST(LayerRecords, LyingChannelLengthsAreFoundByDecoding) {
    CRandomPicture random(9);
    size_t channels = 0;
    for (uint16_t code = 0; code <= 2; ++code) {
        SLayeredPicture picture = random.Make(24, 0, code);
        std::vector<uint8_t> bytes = LayeredFileOf(picture).Data();
        // Each channel chunk's compressed length (the chunk starts after
        // its 10-byte sub-block header "~BK\0", id 5).
        for (size_t at = 0; at + 14 < bytes.size(); ++at) {
            if (std::memcmp(&bytes[at], "~BK\0\x05\0", 6) != 0) {
                continue;
            }
            ++channels;
            for (uint32_t lie : {0u, 1u, 0x7FFFFFFFu}) {
                SCOPED_TRACE("code " + std::to_string(code) + ", channel at " + std::to_string(at) +
                             ", length " + std::to_string(lie));
                std::vector<uint8_t> changed = bytes;
                std::memcpy(&changed[at + 14], &lie, 4);
                ExpectSameRecords(changed);
            }
        }
    }
    EXPECT_GT(channels, 6u);
}

// With a pixel layer named, that layer alone comes with its bitmaps.
TEST(LayerRecords, ThePixelLayerIsDecoded) {
    CRandomPicture random(11);
    SLayeredPicture picture = random.Make(24, 0, 2);
    while (picture.layers.size() < 2) {
        picture = random.Make(24, 0, 2);
    }
    const std::vector<uint8_t> bytes = LayeredFileOf(picture).Data();
    CReaderRun run(bytes);
    run.conduit.SetAnswer("WantLayers", 1);
    run.state.layerReading = kReadLayerRecords;
    run.state.pixelLayer = 2;
    ASSERT_EQ(run.Read(), ERR_NONE);
    for (size_t i = 0; i < picture.layers.size(); ++i) {
        const SConduitCall* call = run.conduit.Find("PutLayer", i);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->As<SLayerInfo>().image != 0, i == 1) << "layer " << i;
    }
}

} // namespace
