// The 24-bit component store of every vector level against the plain
// byte loop: random rows, every colour, runs of 0 to 100 pixels and long
// ones, starting at any pixel of a row that ends with the run (so that a
// write past the run's last pixel, or a read past the decoded bytes, shows
// under the sanitizers and in the compared bytes); and the store that
// writes whole pixels with a fill.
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

// Runs of 0 to 100 pixels and some long ones.
std::vector<uint32_t> Sizes() {
    std::vector<uint32_t> sizes;
    for (uint32_t size = 0; size <= 100; ++size) {
        sizes.push_back(size);
    }
    for (uint32_t size : {255u, 256u, 1000u, 4099u}) {
        sizes.push_back(size);
    }
    return sizes;
}

class ComponentStoreTest : public ::testing::Test {
protected:
    Bytes RandomBytes(size_t count) {
        Bytes bytes(count);
        for (uint8_t& b : bytes) {
            b = uint8_t(m_random());
        }
        return bytes;
    }
    uint32_t RandomFirst() { return uint32_t(m_random() % 7); }

private:
    std::mt19937 m_random{7};
};

TEST_F(ComponentStoreTest, EveryLevelStoresTheBytesOfThePlainLoop) {
    const std::vector<uint32_t> sizes = Sizes();
    for (ESimdLevel level : {ESimdLevel::kPlain, ESimdLevel::kSse2, ESimdLevel::kSsse3}) {
        if (!SimdLevelRuns(level)) {
            continue;
        }
        for (uint32_t component = 0; component < 3; ++component) {
            for (uint32_t size : sizes) {
                const uint32_t first = RandomFirst();
                const Bytes decoded = RandomBytes(size);
                Bytes row = RandomBytes(3 * (size_t(first) + size));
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

// The store of a bitmap's first channel writes the run's pixels whole: its
// colour from the decoded bytes, the other two the fill, and nothing before
// or after the run.
TEST_F(ComponentStoreTest, TheFillingStoreWritesWholePixelsOfTheRun) {
    for (ESimdLevel level : {ESimdLevel::kPlain, ESimdLevel::kSse2, ESimdLevel::kSsse3}) {
        if (!SimdLevelRuns(level)) {
            continue;
        }
        for (uint32_t component = 0; component < 3; ++component) {
            for (uint32_t size : Sizes()) {
                const uint32_t first = RandomFirst();
                const uint8_t fill = component == 1 ? 0 : 255 - uint8_t(size);
                const Bytes decoded = RandomBytes(size);
                Bytes row = RandomBytes(3 * (size_t(first) + size) + 5);
                Bytes expected = row;
                for (uint32_t j = 0; j < size; ++j) {
                    for (uint32_t c = 0; c < 3; ++c) {
                        expected[3 * (first + j) + c] = c == component ? decoded[j] : fill;
                    }
                }
                StoreComponentFilling(level, row.data() + 3 * first, component, decoded.data(),
                                      size, fill);
                ASSERT_EQ(row, expected) << "level " << int(level) << " component " << component
                                         << " first " << first << " size " << size;
            }
        }
    }
}

// Two colours stored in one pass: the third keeps its byte, or takes the
// fill; nothing before or after the run changes.
TEST_F(ComponentStoreTest, ThePairedStoreWritesTwoColoursInOnePass) {
    const uint32_t pairs[][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 0}};
    for (ESimdLevel level : {ESimdLevel::kPlain, ESimdLevel::kSse2, ESimdLevel::kSsse3}) {
        if (!SimdLevelRuns(level)) {
            continue;
        }
        for (const auto& pair : pairs) {
            for (bool filling : {false, true}) {
                for (uint32_t size : Sizes()) {
                    const uint32_t first = RandomFirst();
                    const uint8_t fill = uint8_t(size * 7);
                    const Bytes a = RandomBytes(size);
                    const Bytes b = RandomBytes(size);
                    Bytes row = RandomBytes(3 * (size_t(first) + size) + 5);
                    Bytes expected = row;
                    for (uint32_t j = 0; j < size; ++j) {
                        uint8_t* pixel = &expected[3 * (first + j)];
                        if (filling) {
                            pixel[3 - pair[0] - pair[1]] = fill;
                        }
                        pixel[pair[0]] = a[j];
                        pixel[pair[1]] = b[j];
                    }
                    StoreComponentPair(level, row.data() + 3 * first, pair[0], a.data(), pair[1],
                                       b.data(), size, filling ? &fill : nullptr);
                    ASSERT_EQ(row, expected)
                        << "level " << int(level) << " colours " << pair[0] << pair[1]
                        << (filling ? " filling" : "") << " size " << size;
                }
            }
        }
    }
}

} // namespace
