/*
 * Checks a packed DIB once, in the constructor, and then reads its pixels in place from the locked
 * block. The accessors do no bounds checks and rely on the fields cached there, so Valid must be
 * true before pixels or palette are read. Rgb goes through Index and Palette, or through Bgr at 24
 * bits, and both ways find their row with Row.
 */
#include "support/dib_view.h"

#include <cstring>

namespace qvxtest {

CDibView::CDibView(HGLOBAL dib) : m_dib(dib) {
    if (!dib) {
        return;
    }
    m_bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    size_t size = GlobalSize(dib);
    // The order matters: Field32 reads through m_bytes, so the lock and the size have to be
    // checked first.
    if (!m_bytes || size < 40 || Field32(0) != 40) {
        return;
    }
    m_width = static_cast<int32_t>(Field32(4));
    m_height = static_cast<int32_t>(Field32(8));
    uint16_t bitCount;
    std::memcpy(&bitCount, m_bytes + 14, 2);
    m_bitCount = bitCount;
    if (m_width < 0 || m_height < 0 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        return;
    }
    uint32_t used = Field32(32);
    // A used count of 0 stands for the full table, 256 entries at 8 bits and none at 24.
    m_paletteEntries = used ? used : (bitCount <= 8 ? 1u << bitCount : 0u);
    m_stride = static_cast<uint32_t>(((uint64_t(m_width) * bitCount + 31) >> 5) * 4);
    uint64_t need = 40 + uint64_t(m_paletteEntries) * 4 + uint64_t(m_stride) * uint64_t(m_height);
    m_valid = need <= size;
}

CDibView::~CDibView() {
    // Tests the pointer and not m_valid, because a block that failed the checks is still locked.
    if (m_bytes) {
        GlobalUnlock(m_dib);
    }
}

uint32_t CDibView::Field32(uint32_t offset) const {
    uint32_t value;
    std::memcpy(&value, m_bytes + offset, 4);
    return value;
}

std::array<uint8_t, 4> CDibView::Palette(uint32_t i) const {
    const uint8_t* entry = m_bytes + 40 + 4 * i;
    return {entry[0], entry[1], entry[2], entry[3]};
}

const uint8_t* CDibView::Row(int32_t y) const {
    // Rows are stored bottom-up, so y = 0 is the last one in the block.
    return m_bytes + 40 + 4 * m_paletteEntries + uint64_t(m_stride) * uint64_t(m_height - 1 - y);
}

uint32_t CDibView::Index(int32_t x, int32_t y) const {
    const uint8_t* row = Row(y);
    switch (m_bitCount) {
    case 1:
        // The leftmost pixel is in the highest bit: x = 10 reads bit 5 of byte 1.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        // An even x is in the high half of the byte, an odd x in the low half.
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    default:
        return row[x];
    }
}

std::array<uint8_t, 3> CDibView::Bgr(int32_t x, int32_t y) const {
    const uint8_t* pixel = Row(y) + 3 * x;
    return {pixel[0], pixel[1], pixel[2]};
}

std::array<uint8_t, 3> CDibView::Rgb(int32_t x, int32_t y) const {
    if (m_bitCount == 24) {
        auto bgr = Bgr(x, y);
        return {bgr[2], bgr[1], bgr[0]};
    }
    auto entry = Palette(Index(x, y));
    return {entry[2], entry[1], entry[0]};
}

bool CDibView::IsGreyRamp() const {
    if (m_bitCount != 8 || m_paletteEntries != 256) {
        return false;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        auto entry = Palette(i);
        if (entry[0] != i || entry[1] != i || entry[2] != i) {
            return false;
        }
    }
    return true;
}

} // namespace qvxtest
