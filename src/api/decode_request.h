// One decode request: the read conduit, the reader's state and the file's
// description in one block, built on the stack of the call that runs it and
// torn down before that call returns. Nothing of it survives the call.
#pragma once

#include <cstdint>

#include "assembly/file_description.h"
#include "assembly/read_conduit.h"
#include "conduit/error_codes.h"
#include "reader/reader.h"

// What a request hands out: the whole picture, the frame (top layer with its
// transparency and the first alpha channel), the thumbnail, or the file's
// description.
enum class EDecodeMode : uint8_t { kImage, kFrame, kThumbnail, kFileInfo };

// The options word every request gives its read conduit.
constexpr uint32_t kDecodeOptions = 31;

struct SDecodeRequest {
    CGWReadConduit conduit; // the receiver; its call table is what the reader calls
    SReaderState state;
    SFileDescription description;
};

// Zeroes the description and writes its four size fields; zeroes the state,
// writes its size and points it at the read conduit's call table.
void InitDecodeRequest(SDecodeRequest& request);

// Attaches the description to the read conduit in `mode`; a file-information
// request asks for the EXIF data when `exifWanted` is set. Answers the read
// conduit's code.
KelvorErrorCode AttachDecodeRequest(SDecodeRequest& request, EDecodeMode mode, bool exifWanted);

// Reads the file at `path` (cut to its first 512 characters) into the
// attached read conduit: sets the options word, creates the disk file, makes
// sure the blend tables are built, runs the reader, then finishes the read
// conduit after a good read or empties it after a failed one, and destroys
// the file. Answers the reader's code, or Finish's after a good read; never
// throws. Requests on different threads may run at once.
KelvorErrorCode RunDecodeRequest(SDecodeRequest& request, const char* path, VHostDecoder* decoder);
