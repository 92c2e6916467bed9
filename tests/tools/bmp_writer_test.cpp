// The BMP writer: a 14-byte file header, then the DIB byte for byte.
#include <gtest/gtest.h>

#include "platform/dib.h"
#include "reader/channels/channel.h"
#include "support/image_codecs.h"
#include "tool_fixture.h"
#include "tools/qvx/bmp_writer.h"

namespace {

using namespace qvxtest;

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    // Reads the least significant byte first. The casts come before the shifts because a uint8_t
    // is promoted to int, where a byte of 0x80 or more shifted by 24 does not fit.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

TEST(BmpWriter, FileHeaderThenTheDib) {
    struct SCase {
        uint32_t bitCount;
        uint32_t colours;
    };
    // A colour table has two to the power of the bit count entries up to 8 bits, and none at 24.
    for (SCase c : {SCase{1, 2}, SCase{4, 16}, SCase{8, 256}, SCase{24, 0}}) {
        SCOPED_TRACE(c.bitCount);
        COwnedBlock dib(PaintedDib(5, 3, c.bitCount, false,
                                   [](uint32_t x, uint32_t y) { return (x + 2 * y) * 0x030507u; }));
        ASSERT_EQ(SetDIBResolution(dib.Get(), 1, 72.0), ERR_NONE);
        CLockedDib locked(dib.Get());
        const std::vector<uint8_t> bytes = CaptureFile([&](std::FILE* file) {
            std::string problem;
            return WriteBmp(locked.View(), file, &problem);
        });
        const auto* block = static_cast<const uint8_t*>(locked.View().block);
        // Takes the whole memory block, so the comparison covers header, colour table and pixels
        // together.
        const std::vector<uint8_t> expectedDib(block, block + GlobalSize(dib.Get()));
        ASSERT_EQ(bytes.size(), 14 + expectedDib.size());
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(U32At(bytes, 2), bytes.size());
        EXPECT_EQ(U32At(bytes, 6), 0u);
        // The offset of the pixels: both headers and four bytes per colour, at 8 bits 14 + 40 +
        // 1024 = 1078.
        EXPECT_EQ(U32At(bytes, 10), 14 + 40 + 4 * c.colours);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 14, bytes.end()), expectedDib);
    }
}

TEST(BmpWriter, AFailedWriteSaysWhy) {
    // About 270,000 bytes of pixels, far more than a usual stdio buffer, so the error comes up
    // during WriteBmp and not just in fclose.
    COwnedBlock dib(PaintedDib(300, 300, 24, false, [](uint32_t x, uint32_t) { return x; }));
    CLockedDib locked(dib.Get());
    // On Linux this device opens normally and fails every write for lack of space.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::string problem;
    EXPECT_FALSE(WriteBmp(locked.View(), full, &problem));
    std::fclose(full);
    EXPECT_EQ(problem, "No space left on device");
}

// A bitmap of no pixels (an empty rectangle's) is a BMP file of its
// header and colour table.
TEST(BmpWriter, ABitmapOfNoPixelsIsItsHeaderAndColourTable) {
    HGLOBAL bitmap = 0;
    ASSERT_EQ(CreateChannelBitmap(0, 3, 8, 1, 0, &bitmap), ERR_NONE);
    COwnedBlock owned(bitmap);
    CLockedDib locked(bitmap);
    const std::vector<uint8_t> bytes = CaptureFile([&](std::FILE* file) {
        std::string problem;
        return WriteBmp(locked.View(), file, &problem);
    });
    // No pixel bytes follow, so the file's size and the offset of its pixels are the same number,
    // 1078.
    ASSERT_EQ(bytes.size(), 14u + 40 + 4 * 256);
    EXPECT_EQ(U32At(bytes, 2), bytes.size());
    EXPECT_EQ(U32At(bytes, 10), bytes.size());
    // In the DIB header the width is at offset 4 and the height at 8, counted after the 14 bytes
    // of the file header.
    EXPECT_EQ(U32At(bytes, 14 + 4), 0u) << "width";
    EXPECT_EQ(U32At(bytes, 14 + 8), 3u) << "height";
}

} // namespace
