/*
 * Checks the lookup tables of the blend arithmetic against values worked out by hand, and checks
 * that building them is repeatable. Most tests only read the tables, which the shared fixture is
 * there to provide. The last one does without the fixture, so it calls the builder itself before
 * it measures a second build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "blend_fixture.h"
#include "platform/testing.h"

namespace {

using BlendTables = BlendTablesTest;

TEST_F(BlendTables, SampleEntries) {
    struct {
        uint32_t index;
        uint8_t want;
    } div[] = {{0, 0}, {126, 0}, {127, 1}, {32640, 128}, {65025, 255}};
    // Division rounds to nearest, with a slight lean upwards: 126 / 255 = 0.494 gives 0, but 127 /
    // 255 = 0.498 already gives 1.
    for (const auto& c : div) {
        EXPECT_EQ(Div255Table[c.index], c.want) << "Div255Table[" << c.index << "]";
    }

    struct {
        int a, j;
        uint32_t want;
    } recip[] = {{255, 255, 65536}, {1, 255, 257}, {255, 1, 16711680}, {128, 255, 32897}};
    // Entries are a / j scaled by 65536 and rounded: 128 * 65536 / 255 = 32896.502 becomes 32897.
    for (const auto& c : recip) {
        EXPECT_EQ(RecipTable[c.a][c.j], c.want) << "RecipTable[" << c.a << "][" << c.j << "]";
    }
    // Starts at 1 because a divisor of 0 has no quotient to expect.
    for (int j = 1; j < 256; ++j) {
        EXPECT_EQ(RecipTable[0][j], 0u);
    }

    struct {
        int index;
        uint8_t want;
    } sqrt[] = {{0, 0}, {1, 15}, {2, 22}, {254, 254}, {255, 255}};
    for (const auto& c : sqrt) {
        EXPECT_EQ(SqrtTable[c.index], c.want) << "SqrtTable[" << c.index << "]";
    }
    // Every entry is the integer square root of 255 * i.
    for (int i = 0; i < 256; ++i) {
        const int r = SqrtTable[i];
        EXPECT_TRUE(r * r <= 255 * i && (r + 1) * (r + 1) > 255 * i) << i;
    }
}

TEST_F(BlendTables, NoiseIsTheSeededSequenceModulo254) {
    const uint8_t first[] = {41, 179, 238, 84, 119, 230, 48, 148};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(NoiseTable[0][i], first[i]) << i;
    }
    const uint8_t last[] = {152, 219, 32, 209};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(NoiseTable[127][124 + i], last[i]) << i;
    }
    int lowest = 255;
    int highest = 0;
    for (const auto& row : NoiseTable) {
        for (uint8_t v : row) {
            lowest = std::min<int>(lowest, v);
            highest = std::max<int>(highest, v);
        }
    }
    // The extremes confirm the modulus: remainders of 254 run from 0 to 253.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 253);
}

// The tables are static storage filled once: building again, as every
// request does, holds no global memory and changes nothing.
TEST(BlendTablesLifetime, BuildingAgainAllocatesAndChangesNothing) {
    BuildBlendTables();
    const std::vector<uint8_t> division(Div255Table, Div255Table + kDiv255Entries);
    const size_t before = gwqvx::testing::LiveGlobalBlocks();
    const uint64_t calls = gwqvx::testing::GlobalAllocCalls();
    BuildBlendTables();
    EXPECT_EQ(gwqvx::testing::LiveGlobalBlocks(), before);
    // The number of live blocks alone would miss a block allocated and freed again within the
    // build; the call count catches it.
    EXPECT_EQ(gwqvx::testing::GlobalAllocCalls(), calls);
    EXPECT_EQ(std::vector<uint8_t>(Div255Table, Div255Table + kDiv255Entries), division);
}

} // namespace
