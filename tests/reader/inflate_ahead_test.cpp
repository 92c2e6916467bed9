// Finding a layer's deflate streams ahead of the read, through a file that
// holds a window of itself: each time the window is asked for more, its
// bytes move to a new place and the old place is overwritten, as a window
// that grows or slides over its block does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/thread_pool.h"
#include "reader/channels/inflate_ahead.h"
#include "support/channel_data.h"
#include "support/layer_blocks.h"
#include "support/memory_file.h"

namespace {

using namespace qvxtest;

class CMovingWindowFile : public CMemoryFile {
public:
    explicit CMovingWindowFile(std::vector<uint8_t> bytes) : CMemoryFile(std::move(bytes)) {
        SetInView(true);
    }

    const uint8_t* InView(uint32_t* available, uint64_t wanted) override {
        const uint8_t* whole = CMemoryFile::InView(available, wanted);
        if (!whole) {
            return nullptr;
        }
        for (std::vector<uint8_t>& old : m_windows) {
            std::fill(old.begin(), old.end(), uint8_t(0xEE));
        }
        *available = uint32_t(std::min<uint64_t>(*available, std::max<uint64_t>(wanted, 61)));
        m_windows.emplace_back(whole, whole + *available);
        return m_windows.back().data();
    }

private:
    std::vector<std::vector<uint8_t>> m_windows;
};

ChannelRows Noise(uint32_t side, uint32_t seed) {
    std::mt19937 random(seed);
    ChannelRows rows(side, ChannelRow(side));
    for (ChannelRow& row : rows) {
        for (uint8_t& byte : row) {
            byte = uint8_t(random());
        }
    }
    return rows;
}

// The first channel sub-block of the file's first layer.
uint32_t FirstChannel(const std::vector<uint8_t>& bytes) {
    static const uint8_t kHeader[6] = {'~', 'B', 'K', 0, 5, 0};
    return uint32_t(std::search(bytes.begin(), bytes.end(), kHeader, kHeader + 6) - bytes.begin());
}

TEST(InflateAhead, FindsEveryStreamThroughAWindowThatMovesAsItGrows) {
    constexpr int32_t kSide = 256;
    SLayerFields layer;
    layer.imageRect = {0, 0, kSide, kSide};
    layer.savedRect = {0, 0, kSide, kSide};
    // A short first stream, so that the window is asked for more after it.
    layer.channels = {{0, 1, Rows(kSide, kSide, 7)},
                      {0, 2, Noise(kSide, 1)},
                      {0, 3, Noise(kSide, 2)},
                      {1, 0, Noise(kSide, 3)}};
    const std::vector<uint8_t> bytes =
        LayeredFile({layer}, LayeredAttributes(kSide, kSide, 24, 1, 2)).Data();
    CMovingWindowFile file(bytes);
    file.Open(1);
    const uint32_t first = FirstChannel(bytes);
    ASSERT_LT(first, bytes.size());
    file.Seek(int32_t(first), 0);

    SetPoolThreadsForTests(4);
    SInflatedAhead ahead;
    // Sizes for the layer's own channels only: a channel header read from
    // bytes that moved names none of them.
    InflateAhead(
        file, 4, 4, 64, 4 * kSide * kSide,
        [](uint16_t type, uint16_t kind) {
            return (type == 0 && kind >= 1 && kind <= 3) || (type == 1 && kind == 0)
                       ? uint64_t(kSide) * kSide
                       : 0;
        },
        ahead);
    SetPoolThreadsForTests(0);

    ASSERT_EQ(ahead.streams.size(), 4u);
    for (const SAheadStream& stream : ahead.streams) {
        EXPECT_TRUE(stream.clean);
        EXPECT_NE(stream.handle, HGLOBAL(0));
    }
    EXPECT_EQ(file.Seek(0, 1), first);
    ReleaseInflatedAhead(ahead);
}

// A cap of two planes: the first two streams inflate with the layer, the
// other two when the read asks for the third; a size that is not the
// stream's takes nothing and inflates nothing.
TEST(InflateAhead, StreamsBeyondTheCapInflateWhenTheReadReachesThem) {
    constexpr int32_t kSide = 64;
    constexpr uint64_t kPlane = uint64_t(kSide) * kSide;
    const std::vector<ChannelRows> planes = {Noise(kSide, 4), Noise(kSide, 5), Noise(kSide, 6),
                                             Rows(kSide, kSide, 9)};
    SLayerFields layer;
    layer.imageRect = {0, 0, kSide, kSide};
    layer.savedRect = {0, 0, kSide, kSide};
    layer.channels = {{0, 1, planes[0]}, {0, 2, planes[1]}, {0, 3, planes[2]}, {1, 0, planes[3]}};
    const std::vector<uint8_t> bytes =
        LayeredFile({layer}, LayeredAttributes(kSide, kSide, 24, 1, 2)).Data();
    CMemoryFile file(bytes);
    file.SetInView(true);
    file.Open(1);
    const uint32_t first = FirstChannel(bytes);
    file.Seek(int32_t(first), 0);

    SetPoolThreadsForTests(4);
    SInflatedAhead ahead;
    InflateAhead(
        file, 4, 4, 64, 2 * kPlane, [](uint16_t, uint16_t) { return kPlane; }, ahead);
    ASSERT_EQ(ahead.streams.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ahead.streams[i].handle != 0, i < 2) << i;
        EXPECT_EQ(ahead.streams[i].pending, i >= 2) << i;
    }
    const uint64_t third = ahead.streams[2].position;
    const uint8_t* view = bytes.data() + third;
    const uint64_t available = bytes.size() - third;
    uint8_t* inflated = nullptr;
    size_t consumed = 0;
    EXPECT_EQ(TakeInflatedAhead(ahead, third, kPlane + 1, view, available, &inflated, &consumed),
              HGLOBAL(0));
    EXPECT_TRUE(ahead.streams[2].pending);
    const HGLOBAL taken =
        TakeInflatedAhead(ahead, third, kPlane, view, available, &inflated, &consumed);
    SetPoolThreadsForTests(0);
    ASSERT_NE(taken, HGLOBAL(0));
    EXPECT_EQ(consumed, ahead.streams[2].length);
    for (int32_t y = 0; y < kSide; ++y) {
        ASSERT_EQ(std::memcmp(inflated + y * kSide, planes[2][size_t(y)].data(), kSide), 0) << y;
    }
    GlobalUnlock(taken);
    GlobalFree(taken);
    EXPECT_NE(ahead.streams[3].handle, HGLOBAL(0));
    EXPECT_EQ(file.Seek(0, 1), first);
    ReleaseInflatedAhead(ahead);
}

} // namespace
