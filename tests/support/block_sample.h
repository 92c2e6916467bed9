// A small file built block by block that knows where each block ends, for
// sweeps over its prefixes.
#pragma once

#include <cstddef>
#include <vector>

#include "support/byte_writer.h"

namespace qvxtest {

struct SBlockSample {
    // The header and the default image attributes, then `blocks`.
    explicit SBlockSample(const std::vector<ByteWriter>& blocks);

    // A prefix reads well when it ends less than a block header after the
    // end of a block.
    bool Readable(size_t prefix) const;

    ByteWriter bytes;
    std::vector<size_t> ends; // where each block ends, the attributes first
};

} // namespace qvxtest
