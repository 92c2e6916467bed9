/*
 * Validates UTF-8 by decoding one sequence at a time and stepping by its length.
 */
#include "tools/qvx/utf8.h"

// `size` must be at least 1, as the lead byte is read first; IsUtf8's loop condition ensures it.
size_t Utf8Length(const uint8_t* bytes, size_t size) {
    uint8_t lead = bytes[0];
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || length > size) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    // E2 82 AC: the mask 0x0F leaves 2, then 0x82, then 0x20AC.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        code = code << 6 | (bytes[i] & 0x3F);
    }
    // Smallest code per length, rejecting overlong forms: C0 80 decodes to 0, below 0x80.
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid ? length : 0;
}

bool IsUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Length(bytes + i, text.size() - i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}
