// How a command reads its QVX file: the name checked first, the tool's
// host decoder for composites stored as encoded streams, a progress bar
// while a large file is read on a terminal, and the failure line.
#pragma once

#include <ostream>
#include <string>

#include "api/decode.h"

struct SInputOptions {
    EDecodeMode mode = EDecodeMode::kFileInfo;
    bool exifWanted = false;
    bool progressBar = false; // `err` is a terminal: draw the bar there
};

// A decode result whose handles are released when it goes.
class CDecodedFile {
public:
    CDecodedFile() = default;
    ~CDecodedFile() { ReleaseDecodeResult(m_result); }
    CDecodedFile(const CDecodedFile&) = delete;
    CDecodedFile& operator=(const CDecodedFile&) = delete;

    SDecodeResult& Result() { return m_result; }

private:
    SDecodeResult m_result;
};

// Reads `path` into `file`. On failure writes "PATH: REASON (ERR_NAME)"
// to `err` and answers false. A name that the library would cut or refuse
// is refused here, so that only the file named is ever read.
bool ReadInputFile(const std::string& path, const SInputOptions& options, std::ostream& err,
                   CDecodedFile* file);
