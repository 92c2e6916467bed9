// Reads a packed DIB in a global-memory block the way a host would, for
// checking what the library hands out.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win32.h"

namespace qvxtest {

class CDibView {
public:
    // Locks the block for the life of the view.
    explicit CDibView(HGLOBAL dib);
    ~CDibView();
    CDibView(const CDibView&) = delete;
    CDibView& operator=(const CDibView&) = delete;

    // A header of 40 bytes, a known bit count and a block large enough for
    // the colour table and every row (a bitmap 0 wide or 0 high has none).
    bool Valid() const { return m_valid; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint16_t BitCount() const { return m_bitCount; }
    uint32_t ColoursUsed() const { return Field32(32); }
    uint32_t PaletteEntries() const { return m_paletteEntries; }
    uint32_t Stride() const { return m_stride; }
    int32_t XPelsPerMeter() const { return static_cast<int32_t>(Field32(24)); }
    int32_t YPelsPerMeter() const { return static_cast<int32_t>(Field32(28)); }
    uint32_t Field32(uint32_t offset) const;

    // Colour-table entry i as {blue, green, red, reserved}.
    std::array<uint8_t, 4> Palette(uint32_t i) const;
    // Row y counted from the top of the picture.
    const uint8_t* Row(int32_t y) const;
    // The pixel's palette index (1, 4 and 8 bits) or grey level.
    uint32_t Index(int32_t x, int32_t y) const;
    // A 24-bit pixel as {blue, green, red}.
    std::array<uint8_t, 3> Bgr(int32_t x, int32_t y) const;
    // The pixel's colour as {red, green, blue}, through the palette below
    // 24 bits.
    std::array<uint8_t, 3> Rgb(int32_t x, int32_t y) const;
    // True when the colour table is the identity grey ramp.
    bool IsGreyRamp() const;

private:
    HGLOBAL m_dib;
    const uint8_t* m_bytes = nullptr;
    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_bitCount = 0;
    uint32_t m_paletteEntries = 0;
    uint32_t m_stride = 0;
};

} // namespace qvxtest
