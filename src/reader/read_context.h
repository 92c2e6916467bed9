// The reader's working record for one read, passed to every block reader,
// and the ids of the blocks of major version 4 and later.
#pragma once

#include <cstdint>

#include "io/file.h"
#include "platform/decode_path.h"
#include "reader/channels/channel_scratch.h"
#include "reader/reader.h"

// The name under which the reader identifies itself to the memory
// library's diagnostics.
constexpr const char* kReaderDiagnosticsName = "qvxr";

struct SReadContext {
    vcKFile* file;
    SProgress* progress; // null when the caller reports no progress
    uint32_t fileLength;
    // Filled by the image-attributes block.
    uint16_t compression; // the channel data's code as stored: 0, 1 or 2
    int32_t height;
    int32_t width;
    uint16_t bitDepth;
    uint8_t greyscale; // 0 or 1
    uint32_t layerCount;
    // Filled for the stored composite being read: an image of the composite
    // bank, or the composite-image block of version 3. Nothing reads them
    // back; they record what the last such image was stored with.
    uint16_t compositeCompression;
    uint16_t compositeBitDepth;
    // The block every channel of the read is inflated into; null when each
    // channel makes its own.
    SChannelScratch* scratch;
    uint32_t threads;       // the threads the read may use (SReaderState)
    EDecodePath decodePath; // the decode's (SReaderState)
    // From the state: kReadLayerRecords, and the layer (1 = bottom) decoded
    // all the same; the layer bank counts its layers in `layerNumber`.
    uint8_t layerReading;
    uint32_t pixelLayer;
    uint32_t layerNumber;
    uint8_t* storedImages; // the state's, where the bank's reader notes its images
};

// Block ids.
constexpr uint16_t kBlockImageAttributes = 0;
constexpr uint16_t kBlockCreator = 1;
constexpr uint16_t kBlockPalette = 2;
constexpr uint16_t kBlockLayerBank = 3;
constexpr uint16_t kBlockLayer = 4;
constexpr uint16_t kBlockChannel = 5;
constexpr uint16_t kBlockSelection = 6;
constexpr uint16_t kBlockAlphaBank = 7;
constexpr uint16_t kBlockAlphaChannel = 8;
constexpr uint16_t kBlockComposite = 9;
constexpr uint16_t kBlockExtendedData = 10;
constexpr uint16_t kBlock11 = 11;
constexpr uint16_t kBlockAdjustment = 12;
constexpr uint16_t kBlockVector = 13;
constexpr uint16_t kBlockShape = 14;
constexpr uint16_t kBlockShapeStyle = 15;
constexpr uint16_t kBlockCompositeBank = 16;
constexpr uint16_t kBlockCompositeAttributes = 17;
constexpr uint16_t kBlockEncodedComposite = 18;
