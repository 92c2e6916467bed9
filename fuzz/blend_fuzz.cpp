// Every blend kernel over one row built from the input. Each row lives in a
// vector of exactly its size, so that the sanitizer reports any access past
// it at once.
//
// Input: mode byte (ignored: every kernel runs), flags (bit 0 mask row, bit
// 1 coverage row, bit 2 ranges, bit 3 keepCoverage), opacity, count, srcX
// (2 bytes), srcY (2 bytes), 40 bytes of blend-range bounds when bit 2 is
// set, then the bytes the rows are filled from, repeated as needed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assembly/blend_ranges.h"
#include "blend/blend.h"
#include "blend/blend_tables.h"

namespace {

struct CInput {
    const uint8_t* data;
    size_t size;

    uint8_t Byte() {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }
    // `n` bytes from the rest of the input, repeated; zeros when it is empty.
    std::vector<uint8_t> Row(size_t n, size_t salt) const {
        std::vector<uint8_t> row(n);
        for (size_t i = 0; i < n && size; ++i) {
            row[i] = data[(i + salt) % size];
        }
        return row;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BuildBlendTables();
    CInput in{data, size};
    in.Byte();
    const uint8_t flags = in.Byte();
    const int32_t opacity = in.Byte();
    const int32_t count = static_cast<int8_t>(in.Byte()); // -128..127
    const int32_t srcX = in.Byte() | in.Byte() << 8;
    const int32_t srcY = in.Byte() | in.Byte() << 8;
    SBlendRanges ranges;
    if (flags & 4) {
        SBlendRangePair entries[5];
        for (auto& e : entries) {
            for (uint8_t& b : e.source) {
                b = in.Byte();
            }
            for (uint8_t& b : e.destination) {
                b = in.Byte();
            }
        }
        BuildBlendRanges(entries, &ranges);
    }
    const size_t pixels = count > 0 ? static_cast<size_t>(count) : 0;
    for (uint32_t mode = 0; mode < kBlendModeCount; ++mode) {
        for (uint32_t bytesPerPixel : {1u, 3u}) {
            const BlendRowKernel kernel = SelectBlendKernel(mode, bytesPerPixel);
            if (!kernel) {
                continue;
            }
            std::vector<uint8_t> dst = in.Row(pixels * bytesPerPixel, 0);
            const std::vector<uint8_t> src = in.Row(pixels * bytesPerPixel, 7);
            const std::vector<uint8_t> mask = in.Row(pixels, 13);
            std::vector<uint8_t> coverage = in.Row(pixels, 29);
            SBlendRow row = {};
            row.size = sizeof(SBlendRow);
            row.dst = dst.data();
            row.dstCoverage = (flags & 2) ? coverage.data() : nullptr;
            row.src = src.data();
            row.mask = (flags & 1) ? mask.data() : nullptr;
            row.count = count;
            row.opacity = opacity;
            row.ranges = (flags & 4) ? &ranges : nullptr;
            row.srcX = srcX;
            row.srcY = srcY;
            row.keepCoverage = (flags & 8) ? 1 : 0;
            row.xStep = 1;
            kernel(&row);
        }
    }
    return 0;
}
