// The bitmap budget on both sides of each of its bounds: the canvas
// allowance (16 bytes per pixel of the canvas a decode makes), the 1 MiB
// floor, and the most that the bytes left in the file can decode to when
// stored raw, run-length encoded or deflated; and the code a refusal raises.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dib_layout.h"
#include "platform/kelvor_error.h"
#include "reader/channels/bitmap_budget.h"
#include "support/memory_file.h"

namespace {

using namespace qvxtest;

struct SBudgetCase {
    const char* name;
    int32_t canvasWidth; // as the file declares them
    int32_t canvasHeight;
    uint16_t code;
    int64_t width; // the 8-bit bitmap asked for
    int64_t height;
    uint32_t fileBytes; // all of them left after the position
    RECT placement;     // the rows the channels hold
    KelvorErrorCode expected;
};

KelvorErrorCode Budget(const SBudgetCase& c) {
    CMemoryFile file(std::vector<uint8_t>(c.fileBytes, 0));
    file.Open(1);
    SReadContext context{};
    context.file = &file;
    context.fileLength = c.fileBytes;
    context.width = c.canvasWidth;
    context.height = c.canvasHeight;
    try {
        RequireBitmapBudget(context, c.code, c.width, c.height, 8, c.placement);
    } catch (const CKException& e) {
        return e.Code();
    }
    return ERR_NONE;
}

// The rows of a 4-pixel-wide 8-bit bitmap whose block is exactly
// `allowance` bytes.
int64_t RowsFilling(uint64_t allowance) {
    const uint64_t header = gwqvx::DibBlockBytes(4, 0, 8);
    const int64_t rows = int64_t((allowance - header) / 4);
    EXPECT_EQ(gwqvx::DibBlockBytes(4, uint64_t(rows), 8), allowance);
    return rows;
}

TEST(BitmapBudget, EachBoundOnBothSides) {
    constexpr uint64_t kFloor = uint64_t(1) << 20;
    const int64_t canvasRows = RowsFilling(600 * 600 * 16);
    const int64_t floorRows = RowsFilling(kFloor);
    // A declared width of 10^9 makes a canvas 10^9 mod 2^16 = 51,712 wide,
    // and -1 one 65,535 wide: the allowance is theirs.
    const int64_t madeRows = RowsFilling(51712 * 6 * 16);
    const int64_t negativeRows = RowsFilling(65535 * 2 * 16);
    const RECT few = {0, 0, 4, 4};
    const SBudgetCase cases[] = {
        {"the canvas allowance", 600, 600, 0, 4, canvasRows, 16, few, ERR_NONE},
        {"a row beyond it", 600, 600, 0, 4, canvasRows + 1, 16, few, ERR_OUT_OF_MEMORY},
        {"1500 x 1500 on 600 x 600", 600, 600, 0, 1500, 1500, 16, few, ERR_NONE},
        {"the floor", 4, 4, 0, 4, floorRows, 16, few, ERR_NONE},
        {"a row beyond the floor", 4, 4, 0, 4, floorRows + 1, 16, few, ERR_OUT_OF_MEMORY},
        {"a canvas declared 10^9 wide", 1000000000, 6, 0, 4, madeRows, 16, few, ERR_NONE},
        {"a row beyond what it makes", 1000000000, 6, 0, 4, madeRows + 1, 16, few,
         ERR_OUT_OF_MEMORY},
        {"a canvas declared -1 wide", -1, 2, 0, 4, negativeRows, 16, few, ERR_NONE},
        {"a row beyond what it makes", -1, 2, 0, 4, negativeRows + 1, 16, few, ERR_OUT_OF_MEMORY},
        {"a canvas declared 65536 wide", 65536, 600, 0, 4, floorRows + 1, 16, few,
         ERR_OUT_OF_MEMORY},
        // Beyond the floor, backed by the bytes left: 1 for 1 raw, 127 for
        // every 2 run-length encoded, 1032 for every 1 deflated.
        {"raw, every byte there", 4, 4, 0, 1024, 2048, 2097152, few, ERR_NONE},
        {"raw, a byte short", 4, 4, 0, 1024, 2048, 2097151, few, ERR_OUT_OF_MEMORY},
        {"run-length, every packet there", 4, 4, 1, 127, 16384, 32768, few, ERR_NONE},
        {"run-length, a byte short", 4, 4, 1, 127, 16384, 32767, few, ERR_OUT_OF_MEMORY},
        {"deflate, every byte there", 4, 4, 2, 1032, 2048, 2048, few, ERR_NONE},
        {"deflate, a byte short", 4, 4, 2, 1032, 2048, 2047, few, ERR_OUT_OF_MEMORY},
        // The code of a refusal.
        {"placed rows that cannot be there", 4, 4, 0, 1024, 2048, 16, {0, 0, 1024, 2048}, ERR_READ},
        {"an unknown code", 4, 4, 3, 1024, 2048, 2097152, few, ERR_BAD_PARAMETER},
        {"an unknown code within the floor", 4, 4, 3, 4, floorRows, 16, few, ERR_NONE},
    };
    for (const SBudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Budget(c), c.expected);
    }
}

} // namespace
