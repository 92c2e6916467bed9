// Block 11: one chunk holding a 16-bit value and six 32-bit values, kept in
// the format information delivered at the end of the read.
#include <cstddef>
#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/extra_blocks.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kBlock11Minimum = 30;
constexpr uint32_t kShortAt = 4;
constexpr uint32_t kLongsAt = 6;
constexpr size_t kLongs = sizeof(SFormatInfo::block11Longs) / sizeof(uint32_t);

} // namespace

void ReadBlock11(SBlockHeader& header, SBlockLoop& loop) {
    OpenBlock(*loop.context, header, kBlock11Minimum, kBlock11Minimum);
    uint16_t value;
    uint32_t longs[kLongs];
    {
        CChunkView chunk(header.chunk);
        value = chunk.U16(kShortAt);
        for (size_t i = 0; i < kLongs; ++i) {
            longs[i] = chunk.U32(static_cast<uint32_t>(kLongsAt + 4 * i));
        }
    }
    header.chunk.block.Free();
    SFormatInfo& info = *loop.formatInfo;
    info.block11Short = value;
    // The record is packed: its array is written through the record's bytes.
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + offsetof(SFormatInfo, block11Longs), longs,
                sizeof longs);
}
