#include "support/block_sample.h"

#include <gtest/gtest.h>

#include "support/leak_check.h"
#include "support/qvx_blocks.h"

namespace qvxtest {

SBlockSample::SBlockSample(const std::vector<ByteWriter>& blocks) : SBlockSample(QvxFile(), 10) {
    for (const ByteWriter& block : blocks) {
        Add(block);
    }
}

SBlockSample::SBlockSample(const ByteWriter& start, size_t headerSize)
    : bytes(start), ends{start.Size()}, headerSize(headerSize) {}

void SBlockSample::Add(const ByteWriter& block) {
    bytes.Append(block);
    ends.push_back(bytes.Size());
}

bool SBlockSample::Readable(size_t prefix) const {
    for (size_t end : ends) {
        if (prefix >= end && prefix - end < headerSize) {
            return true;
        }
    }
    return false;
}

void SBlockSample::ForEachPrefix(
    const std::function<void(const std::vector<uint8_t>& prefix, bool readable)>& body) const {
    for (size_t size = 0; size <= bytes.Size(); ++size) {
        SCOPED_TRACE(::testing::Message() << "prefix of " << size << " bytes");
        CLeakCheck leaks;
        body(bytes.Prefix(size), Readable(size));
    }
}

} // namespace qvxtest
