// Reads the channel sub-block (id 5) header of the composite bank, the
// selection and the alpha bank.
#include "reader/sub_blocks.h"

#include "platform/kelvor_error.h"

namespace {

constexpr uint32_t kChannelTypeAt = 12;
constexpr uint32_t kChannelKindAt = 14;

} // namespace

SChannelSubBlock ReadChannelSubBlock(const SReadContext& context, uint32_t minimumBody) {
    SBlockHeader header = ReadSubBlock(context, kBlockChannel, minimumBody, 0);
    CChunkView chunk(header.chunk);
    return SChannelSubBlock{chunk.U16(kChannelTypeAt), chunk.U16(kChannelKindAt)};
}
