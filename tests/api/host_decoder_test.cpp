// The host's decoder object as the host builds it: DecodeStream is the fifth
// entry of its table of virtual operations, which only holds while the class
// has no virtual destructor and four operations before it.
#include <gtest/gtest.h>

#include <type_traits>

#include "gwqvx/gwqvx.h"

namespace {

static_assert(!std::has_virtual_destructor<VHostDecoder>::value,
              "a virtual destructor would move DecodeStream to another entry");

class CRecordingDecoder final : public VHostDecoder {
public:
    uint8_t DecodeStream(const uint8_t* data, uint32_t length, HGLOBAL* image, int32_t fourth,
                         int32_t fifth) override {
        seenData = data;
        seenLength = length;
        seenFourth = fourth;
        seenFifth = fifth;
        *image = 77;
        return 1;
    }

    const uint8_t* seenData = nullptr;
    uint32_t seenLength = 0;
    int32_t seenFourth = 0;
    int32_t seenFifth = 0;
};

// Calls entry 4 of the object's table the way a caller that knows only the
// table would: as a member function, the object first.
uint8_t CallEntry4(VHostDecoder* decoder, const uint8_t* data, uint32_t length, HGLOBAL* image) {
    using Entry = uint8_t (*)(VHostDecoder*, const uint8_t*, uint32_t, HGLOBAL*, int32_t, int32_t);
    void* const* table = *reinterpret_cast<void* const* const*>(decoder);
    return reinterpret_cast<Entry>(table[4])(decoder, data, length, image, 4, 0);
}

TEST(HostDecoder, DecodeStreamIsEntry4) {
    CRecordingDecoder decoder;
    const uint8_t bytes[3] = {1, 2, 3};
    HGLOBAL image = 0;
    EXPECT_EQ(CallEntry4(&decoder, bytes, 3, &image), 1);
    EXPECT_EQ(decoder.seenData, bytes);
    EXPECT_EQ(decoder.seenLength, 3u);
    EXPECT_EQ(decoder.seenFourth, 4);
    EXPECT_EQ(decoder.seenFifth, 0);
    EXPECT_EQ(image, 77u);
}

} // namespace
