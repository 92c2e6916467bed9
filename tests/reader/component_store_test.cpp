// The 24-bit component store of every vector level against the plain
// byte loop: random rows, every colour, runs of 0 to 100 pixels and long
// ones, starting at any pixel of a row that ends with the run (so that a
// write past the run's last pixel, or a read past the decoded bytes, shows
// under the sanitizers and in the compared bytes).
#include "reader/channels/component_store.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void StoreByTheLoop(Bytes& row, uint32_t first, uint32_t component, const Bytes& decoded) {
    for (uint32_t j = 0; j < decoded.size(); ++j) {
        row[3 * (first + j) + component] = decoded[j];
    }
}

TEST(ComponentStoreTest, EveryLevelStoresTheBytesOfThePlainLoop) {
    std::mt19937 random(7);
    auto randomBytes = [&](size_t count) {
        Bytes bytes(count);
        for (uint8_t& b : bytes) {
            b = uint8_t(random());
        }
        return bytes;
    };
    std::vector<uint32_t> sizes;
    for (uint32_t size = 0; size <= 100; ++size) {
        sizes.push_back(size);
    }
    for (uint32_t size : {255u, 256u, 1000u, 4099u}) {
        sizes.push_back(size);
    }
    for (ESimdLevel level : {ESimdLevel::kPlain, ESimdLevel::kSse2, ESimdLevel::kSsse3}) {
        if (!SimdLevelRuns(level)) {
            continue;
        }
        for (uint32_t component = 0; component < 3; ++component) {
            for (uint32_t size : sizes) {
                const uint32_t first = uint32_t(random() % 7);
                const Bytes decoded = randomBytes(size);
                Bytes row = randomBytes(3 * (size_t(first) + size));
                Bytes expected = row;
                StoreByTheLoop(expected, first, component, decoded);
                StoreComponentBytes(level, row.data() + 3 * first + component, component,
                                    decoded.data(), size);
                ASSERT_EQ(row, expected) << "level " << int(level) << " component " << component
                                         << " first " << first << " size " << size;
            }
        }
    }
}

} // namespace
