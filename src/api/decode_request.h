// One decode request: the read conduit, the reader's state and the file's
// description in one block, built on the stack of the call that runs it and
// torn down before that call returns. Nothing of it survives the call.
#pragma once

#include <cstdint>

#include "assembly/file_description.h"
#include "assembly/read_conduit.h"
#include "io/file.h"
#include "platform/error_codes.h"
#include "reader/reader.h"

// What a request hands out: the whole picture, the frame (top layer with its
// transparency and the first alpha channel), the thumbnail, or the file's
// description.
enum class EDecodeMode : uint8_t { kImage, kFrame, kThumbnail, kFileInfo };

// The options word every request gives its read conduit.
constexpr uint32_t kDecodeOptions = 31;

// The read conduit of a request. With KeepCoverage set, an image read whose
// canvas Finish would mix with white through the coverage plane (a 24-bit
// image of more than one layer, or of one with transparency) leaves the
// canvas as painted and keeps the plane for TakeCoverage, so that the
// caller mixes while it converts the pixels; every other read finishes as
// the read conduit does.
class CRequestConduit : public CGWReadConduit {
public:
    ~CRequestConduit() override;
    void KeepCoverage(bool keep) { m_keepCoverage = keep; }
    // The threads the layers may be painted on (SFlattenState).
    void SetThreads(uint32_t threads) { FlattenState().threads = threads; }
    // Writes the kept plane to `out` (zero when none) and forgets it.
    void TakeCoverage(HGLOBAL* out);
    KelvorErrorCode Finish() override;

private:
    bool m_keepCoverage = false;
    HGLOBAL m_coverage = 0;
};

struct SDecodeRequest {
    CRequestConduit conduit; // the receiver; its call table is what the reader calls
    SReaderState state;
    SFileDescription description;
};

// Zeroes the description and writes its four size fields; zeroes the state,
// writes its size and the default decode path and points it at the read
// conduit's call table.
void InitDecodeRequest(SDecodeRequest& request);

// Attaches the description to the read conduit in `mode`; a file-information
// request asks for the EXIF data when `exifWanted` is set. Answers the read
// conduit's code.
KelvorErrorCode AttachDecodeRequest(SDecodeRequest& request, EDecodeMode mode, bool exifWanted);

// The pipeline every read runs: the shared blend tables made sure of, the
// reader run over `file` (not yet open; null makes the reader refuse the
// state) into `conduit`, whose call table `state` points at, then `conduit`
// finished after a good read or emptied after a failed one. The conduit
// takes the state's decode path. Answers the
// reader's code, or Finish's after a good read; never throws. Receivers
// that derive from the read conduit run through here too. Reads on
// different threads may run at once.
KelvorErrorCode RunReader(CGWReadConduit& conduit, SReaderState& state, vcKFile* file,
                          VHostDecoder* decoder, EBlockPause pause);

// Reads `file` into the attached read conduit: sets the options word, runs
// the reader, then finishes the read conduit after a good read or empties
// it after a failed one. Answers the reader's code, or Finish's after a
// good read; never throws. The file is the caller's.
KelvorErrorCode RunDecodeRequest(SDecodeRequest& request, vcKFile* file, VHostDecoder* decoder,
                                 EBlockPause pause);

// The same over the disk file at `path` (cut to its first 512 characters),
// created for the read and destroyed after it.
KelvorErrorCode RunDecodeRequest(SDecodeRequest& request, const char* path, VHostDecoder* decoder,
                                 EBlockPause pause);
