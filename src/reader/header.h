// The 36-byte file header: the signature "Marquelleworks Image File\n\x1a",
// a zero byte, four bytes that are not examined, and the 16-bit major and
// minor versions.
#pragma once

#include <cstdint>

#include "io/file.h"

constexpr uint32_t kFileHeaderSize = 36;
// Files of this major version and lower are read by the older reader.
constexpr uint16_t kLastOlderMajorVersion = 3;

struct SFileVersion {
    uint16_t major;
    uint16_t minor;
};

// Reads and checks the header at the file's position. A file shorter than
// the header raises ERR_READ; a wrong signature, or a version number (minor
// version in the high half, major in the low) below 3, raises ERR_BAD_FILE.
SFileVersion ReadFileHeader(vcKFile& file);
