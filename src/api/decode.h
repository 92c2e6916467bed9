// The library's C++ entry for its own tools: one decode request in any mode,
// with progress reporting, that answers the reader's error code and the
// file's description as well as the handles. The exports are thin wrappers
// over it that reduce the answer to 0 or 1.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "api/decode_request.h"

// Called as the read goes on with the position reached and the total (the
// file length while blocks are read); answers false to stop the read, which
// then fails with ERR_CANCELLED.
using DecodeProgress = std::function<bool(uint32_t current, uint32_t total)>;

struct SDecodeSettings {
    EDecodeMode mode = EDecodeMode::kFileInfo;
    bool exifWanted = false;         // file information: parse the EXIF data
    VHostDecoder* decoder = nullptr; // for composites in the host's encoding; may be null
    DecodeProgress progress;         // empty: no progress reporting
    bool paletteWanted = false;      // copy the file's palette into the result
    // Image mode: a canvas that the read would mix with white through its
    // coverage plane comes out as painted, with the plane (CRequestConduit).
    bool coverageWanted = false;
    // The reader's layer reading (SReaderState::layerReading, pixelLayer):
    // kReadLayerRecords reads the layers' records only, but for the layer
    // numbered `pixelLayer` (1 = the bottom one, 0 none).
    uint8_t layerReading = kReadEverything;
    uint32_t pixelLayer = 0;
    // The image browser's pause after skipped blocks: set by its entry
    // points only.
    EBlockPause pause = EBlockPause::kNone;
    // The threads the decode may use, the calling one included (0: as many
    // as the process's pool has, 1: the calling thread only).
    uint32_t threads = 0;
    // The way this decode reads, inflates and paints (both give the same
    // bytes); the process's default unless a test or benchmark picks one.
    EDecodePath decodePath = DefaultDecodePath();
};

struct SDecodeResult {
    // False when the description could not be attached; `error` is then
    // the attach's code and nothing was read.
    bool attached = false;
    // The reader's code, or Finish's after a good read.
    KelvorErrorCode error = ERR_NONE;
    // As the read left it, also after a failure: partly filled when the
    // failure came after some blocks. Its EXIF handle is the caller's.
    SFileDescription description{};
    // The handles of the mode, each the caller's (zero when none):
    HGLOBAL image = 0;        // image mode: the picture; frame mode: the top layer's bitmap
    HGLOBAL transparency = 0; // frame mode: the top layer's transparency plane
    HGLOBAL alpha = 0;        // frame mode: the first alpha channel
    HGLOBAL thumbnail = 0;    // thumbnail mode
    HGLOBAL coverage = 0;     // image mode with `coverageWanted`: the image's, still to be mixed
    SRect frameRect{};        // frame mode: where the top layer lies on the canvas
    // With `paletteWanted`: the file's palette entries (4 bytes each: blue,
    // green, red, reserved) as a good read delivered them; empty when none
    // came.
    std::vector<uint8_t> palette;
};

// Runs one decode request on the file at `path` (cut to its first 512
// characters, as the exports do).
SDecodeResult DecodeQvxFile(const char* path, const SDecodeSettings& settings);

// The same over `file` (not yet open), which stays the caller's.
SDecodeResult DecodeQvxFile(vcKFile& file, const SDecodeSettings& settings);

// One read of `file` into `conduit`, a receiver built on the read conduit
// and attached by the caller, with the settings' decoder and progress
// (their mode and EXIF flag are the attach's business). Answers as
// RunReader does. `storedImages`, when given, receives which images the
// composite bank lists (SReaderState::storedImages).
KelvorErrorCode ReadIntoConduit(CGWReadConduit& conduit, vcKFile* file,
                                const SDecodeSettings& settings, uint8_t* storedImages = nullptr);

// Frees every handle of `result`, the EXIF tree included, and zeroes them.
void ReleaseDecodeResult(SDecodeResult& result);
