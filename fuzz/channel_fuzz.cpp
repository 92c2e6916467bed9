// Decodes one channel from the input: ten bytes choose the compression
// code, the bitmap and the rectangle (which may reach outside the bitmap),
// the rest is the file the channel is read from.
#include <cstddef>
#include <cstdint>

#include "io/memory_file.h"
#include "platform/dib.h"
#include "reader/channels/channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kSetup = 10;
    if (size < kSetup) {
        return 0;
    }
    static const uint16_t kDepths[] = {1, 4, 8, 24};
    uint16_t code = data[0] % 4; // 3 is an unknown code
    uint16_t depth = kDepths[data[1] % 4];
    uint16_t kind = data[2] % 5;
    int32_t width = 1 + data[3] % 64;
    int32_t height = 1 + data[4] % 64;
    RECT rect{static_cast<int8_t>(data[5]) / 2, static_cast<int8_t>(data[6]) / 2,
              static_cast<int8_t>(data[7]), static_cast<int8_t>(data[8])};
    HGLOBAL bitmap = 0;
    if (CreateChannelBitmap(width, height, depth, 1, data[9], &bitmap) != ERR_NONE) {
        return 0;
    }
    CKFileMemory file(data + kSetup, size - kSetup);
    file.Open(1);
    ReadChannel(file, code, kind, bitmap, rect);
    GlobalFree(bitmap);
    return 0;
}
