// One decode of a file held in memory through the exports' own decode
// request, in image or frame mode, and the result taken out. What is taken
// is released with the object.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/file_description.h"
#include "platform/decode_path.h"
#include "platform/error_codes.h"
#include "support/byte_writer.h"
#include "support/memory_file.h"

namespace qvxtest {

class CConduitRun {
public:
    enum class Mode { Image, Frame };

    explicit CConduitRun(std::vector<uint8_t> bytes, Mode mode = Mode::Image);
    explicit CConduitRun(const ByteWriter& bytes, Mode mode = Mode::Image)
        : CConduitRun(bytes.Data(), mode) {}
    // Reads `source` instead of the memory file (which stays empty); the
    // source must outlive the object.
    explicit CConduitRun(vcKFile& source, Mode mode = Mode::Image)
        : m_source(&source), m_mode(mode) {}
    ~CConduitRun();
    CConduitRun(const CConduitRun&) = delete;
    CConduitRun& operator=(const CConduitRun&) = delete;

    // The request's answer: the reader's, Finish's, or the tables' failure.
    KelvorErrorCode Run(EDecodePath path = DefaultDecodePath());

    CMemoryFile file;
    SFileDescription description{};
    HGLOBAL image = 0; // image mode: the final image
    HGLOBAL frameImage = 0;
    HGLOBAL frameTransparency = 0;
    HGLOBAL frameAlpha = 0;

private:
    vcKFile* m_source = &file;
    Mode m_mode;
};

} // namespace qvxtest
