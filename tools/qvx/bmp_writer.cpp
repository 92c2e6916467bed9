/*
 * Writes a DIB as a BMP file: a 14-byte header built here goes first, then the whole DIB block in
 * one contiguous run.
 */
#include "tools/qvx/bmp_writer.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t kFileHeaderBytes = 14;

// Little-endian whatever the host's byte order: 1078 (0x436) is stored as 36 04 00 00.
void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = uint8_t(value >> (8 * i));
    }
}

bool WriteAll(std::FILE* file, const uint8_t* bytes, uint64_t count, std::string* problem) {
    if (std::fwrite(bytes, 1, size_t(count), file) != count) {
        *problem = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool WriteBmp(const SDibView& image, std::FILE* file, std::string* problem) {
    // Needs `pixels` to point into the same memory as `block`. A 40-byte header with a 1024-byte
    // colour table gives 1064, which is stored as 1078 because file offsets count the 14 bytes
    // too.
    const uint64_t pixelOffset = uint64_t(image.pixels - image.block);
    const uint64_t dibBytes = pixelOffset + image.stride * image.height;
    const uint64_t fileBytes = kFileHeaderBytes + dibBytes;
    // Comes before the narrowing to 32 bits below, which would silently wrap a larger size.
    if (fileBytes > UINT32_MAX) {
        *problem = "the image is too large for a BMP file";
        return false;
    }
    uint8_t header[kFileHeaderBytes] = {'B', 'M'};
    PutU32(header + 2, uint32_t(fileBytes));
    PutU32(header + 10, uint32_t(kFileHeaderBytes + pixelOffset));
    return WriteAll(file, header, sizeof header, problem) &&
           WriteAll(file, image.block, dibBytes, problem);
}
