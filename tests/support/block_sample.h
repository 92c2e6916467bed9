// A small file built block by block that knows where each block ends, for
// sweeps over its prefixes (read_sweeps.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/byte_writer.h"

namespace qvxtest {

struct SBlockSample {
    // The header and the default image attributes of major version 4, then
    // `blocks`.
    explicit SBlockSample(const std::vector<ByteWriter>& blocks);
    // `start` (a header and the image attributes), then blocks added one by
    // one; `headerSize` is the block header's size in that version.
    SBlockSample(const ByteWriter& start, size_t headerSize);

    void Add(const ByteWriter& block);

    // A prefix reads well when it ends less than a block header after the
    // end of a block.
    bool Readable(size_t prefix) const;

    // Calls `body` with every prefix of the bytes, the whole file included,
    // and whether it reads well, each under a trace that names it and
    // checked for leaks.
    void ForEachPrefix(
        const std::function<void(const std::vector<uint8_t>& prefix, bool readable)>& body) const;

    ByteWriter bytes;
    std::vector<size_t> ends; // where each block ends, the attributes first
    size_t headerSize = 10;
};

} // namespace qvxtest
