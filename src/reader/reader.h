// The format reader's entry point: reads one QVX file and hands what it
// finds to a receiver through its call table.
#pragma once

#include <cstdint>

#include "conduit/conduit.h"
#include "io/file.h"
#include "platform/decode_path.h"
#include "platform/error_codes.h"

// The host's decoder of stored composites in its own encoded format; the
// reader only passes it on to the composite image bank.
class VHostDecoder;

struct SProgress;

// Answers non-zero to stop the read.
typedef int32_t (*ProgressCallback)(SProgress* progress);

// Progress of one read. The reader stores the position and the total
// before each call of the callback; a null callback means no reporting.
struct SProgress {
    uint32_t reserved1;
    uint32_t current;
    uint32_t total;
    uint8_t reserved2[12];
    ProgressCallback callback;
};

// The work of one read, filled by the caller. Fields not named here are
// reserved and zero.
struct SReaderState {
    uint32_t size; // sizeof(SReaderState); any other value is refused
    SProgress progress;
    // The file's path, at most 512 characters; the zero byte after them stays
    // zero in a zeroed state. The reader uses the file object's own copy.
    char path[513];
    vcKFile* file;   // the file to read, not yet open; the caller's
    SConduit* table; // the receiver's call table
    // The threads the read may use, the calling one included (0: as many
    // as the process's pool has).
    uint32_t threads;
    // The decode's path: the channels are inflated and converted on it (a
    // zeroed state takes the fast one).
    EDecodePath decodePath;
    // How much of the layer bank is decoded. kReadEverything (zero): every
    // channel. kReadLayerRecords: each layer's record is delivered without
    // bitmaps (SLayerInfo::storedBitmaps says which it has), its channel data
    // passed over by its stored lengths, and the composite bank is read only
    // for a wanted thumbnail or composite; the one layer numbered
    // `pixelLayer` (1 = the bottom layer, 0 none) is decoded all the same.
    uint8_t layerReading;
    uint32_t pixelLayer;
    // Written by the read: which images the composite bank's attribute
    // sub-blocks list (kBankListsComposite, kBankListsThumbnail), also when a read
    // of the records only passes over the bank.
    uint8_t storedImages;
};

// SReaderState::storedImages.
constexpr uint8_t kBankListsComposite = 1;
constexpr uint8_t kBankListsThumbnail = 2;

// SReaderState::layerReading.
constexpr uint8_t kReadEverything = 0;
constexpr uint8_t kReadLayerRecords = 1;

// Whether a read pauses after each block it skips once the wanted composite
// has been delivered (at most ten times): the image browser's entry points
// do, to leave it time; every other caller reads at full speed.
enum class EBlockPause { kNone, kAfterSkippedBlocks };

// Reads the file of `state` and delivers it to the receiver of its table.
// Files of major version 3 and lower go to the older reader. Answers 0 or
// the error code of the first failure; never throws. The file is closed on
// return.
KelvorErrorCode ReadQvxFile(SReaderState* state, VHostDecoder* decoder, EBlockPause pause);
