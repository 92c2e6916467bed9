#include "support/block_sample.h"

#include "support/qvx_blocks.h"

namespace qvxtest {

SBlockSample::SBlockSample(const std::vector<ByteWriter>& blocks) : bytes(QvxFile()) {
    ends.push_back(bytes.Size());
    for (const ByteWriter& block : blocks) {
        bytes.Append(block);
        ends.push_back(bytes.Size());
    }
}

bool SBlockSample::Readable(size_t prefix) const {
    for (size_t end : ends) {
        if (prefix >= end && prefix - end < 10) {
            return true;
        }
    }
    return false;
}

} // namespace qvxtest
