// Reads and checks the 36-byte file header.
#include "reader/header.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/byte_order.h"

namespace {

// The signature's 27 characters and the zero byte after them.
constexpr char kSignature[] = "Marquelleworks Image File\n\x1a";
static_assert(sizeof kSignature == 28, "27 characters and a zero byte");

constexpr uint32_t kLowestVersionNumber = 3;

} // namespace

SFileVersion ReadFileHeader(vcKFile& file) {
    uint8_t bytes[kFileHeaderSize];
    file.Read(bytes, sizeof bytes, 1);
    if (std::memcmp(bytes, kSignature, sizeof kSignature) != 0 ||
        LoadU32(bytes + 32) < kLowestVersionNumber) {
        RaiseError(ERR_BAD_FILE);
    }
    return SFileVersion{LoadU16(bytes + 32), LoadU16(bytes + 34)};
}
