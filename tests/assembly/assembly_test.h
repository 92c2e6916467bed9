// Helpers of the image-assembly tests: a fixture that fails a test which
// leaks a global-memory block or touches a dead handle, and small readers
// and writers of DIB pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "assembly/dib.h"
#include "blend/blend_tables.h"
#include "platform/testing.h"

namespace assembly_test {

// A copy of a value, for fields of packed records, which may not be bound
// to the references the test macros take.
template <class T> T Val(T value) {
    return value;
}

class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_liveAtStart = gwqvx::testing::LiveGlobalBlocks();
        m_invalidAtStart = gwqvx::testing::InvalidGlobalHandleUses();
    }
    void TearDown() override {
        gwqvx::testing::FailNthGlobalAlloc(0);
        EXPECT_EQ(gwqvx::testing::LiveGlobalBlocks(), m_liveAtStart) << "a block leaked";
        EXPECT_EQ(gwqvx::testing::InvalidGlobalHandleUses(), m_invalidAtStart)
            << "a dead handle was used";
    }
    // Blocks alive now, relative to the start of the test.
    long LiveBlocks() const {
        return long(gwqvx::testing::LiveGlobalBlocks()) - long(m_liveAtStart);
    }

private:
    size_t m_liveAtStart = 0;
    uint64_t m_invalidAtStart = 0;
};

// A leak-checked test during which the shared arithmetic tables exist.
class TablesTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        BuildBlendTables();
        LeakCheckedTest::SetUp();
    }
};

// A zeroed block of `bytes` bytes whose content does not matter.
inline HGLOBAL NewBlock(size_t bytes = 16) {
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

inline std::vector<uint8_t> BytesOf(HGLOBAL block) {
    CLockedBlock locked(block);
    if (!locked.Data()) {
        return {};
    }
    return std::vector<uint8_t>(locked.Data(), locked.Data() + locked.Size());
}

inline SDibHeader HeaderOf(HGLOBAL dib) {
    SDibHeader header{};
    CLockedBlock locked(dib);
    if (locked.Data() && locked.Size() >= sizeof header) {
        std::memcpy(&header, locked.Data(), sizeof header);
    }
    return header;
}

inline void SetHeader(HGLOBAL dib, const SDibHeader& header) {
    CLockedBlock locked(dib);
    std::memcpy(locked.Data(), &header, sizeof header);
}

inline HGLOBAL MakeDib(uint32_t width, uint32_t height, uint32_t bits, uint8_t greyscale = 0,
                       uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0,
                       const uint8_t* palette = nullptr) {
    HGLOBAL dib = 0;
    EXPECT_EQ(CreateDIB(&dib, width, height, bits, greyscale, red, green, blue, palette), ERR_NONE);
    return dib;
}

// Bytes of the pixel at (x, y), y = 0 the top row: 3 for 24 bits, else the
// byte that holds the pixel.
inline std::vector<uint8_t> PixelOf(HGLOBAL dib, uint32_t x, uint32_t y) {
    CLockedDib locked(dib);
    if (!locked.Valid()) {
        return {};
    }
    const uint8_t* at = locked.View().Pixel(x, y);
    if (locked.View().bitCount == 24) {
        return {at[0], at[1], at[2]};
    }
    return {at[0]};
}

inline void SetPixel(HGLOBAL dib, uint32_t x, uint32_t y, std::initializer_list<uint8_t> bytes) {
    CLockedDib locked(dib);
    ASSERT_TRUE(locked.Valid());
    uint8_t* at = locked.View().Pixel(x, y);
    for (uint8_t b : bytes) {
        *at++ = b;
    }
}

// Colour-table entry `index` as blue, green, red, reserved.
inline std::vector<uint8_t> EntryOf(HGLOBAL dib, uint32_t index) {
    CLockedDib locked(dib);
    if (!locked.Valid() || index >= locked.View().colourCount) {
        return {};
    }
    const uint8_t* e = locked.View().colours + 4 * index;
    return {e[0], e[1], e[2], e[3]};
}

inline void SetEntry(HGLOBAL dib, uint32_t index, std::initializer_list<uint8_t> bgra) {
    CLockedDib locked(dib);
    ASSERT_TRUE(locked.Valid());
    std::memcpy(locked.View().colours + 4 * index, bgra.begin(), bgra.size());
}

} // namespace assembly_test
