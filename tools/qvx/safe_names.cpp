/*
 * Builds a layer's file name from a padded index, a filtered copy of the layer's name and a
 * suffix. The filter works on whole UTF-8 sequences and replaces single bytes it does not keep.
 */
#include "tools/qvx/safe_names.h"

#include <cstring>

#include "tools/qvx/utf8.h"

namespace {

constexpr size_t kMaxNamePart = 64;

bool IsKept(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("-_.+(),", c) != nullptr;
}

} // namespace

std::string SafeNamePart(const uint8_t* name, size_t size) {
    std::string part;
    for (size_t i = 0; i < size && name[i] != 0;) {
        const size_t length = Utf8Length(name + i, size - i);
        const size_t take = length > 1 ? length : 1;
        // Stops before a sequence that would not fit whole, so the limit never cuts a UTF-8
        // character in two.
        if (part.size() + take > kMaxNamePart) {
            break;
        }
        if (length > 1) {
            part.append(reinterpret_cast<const char*>(name + i), length);
        } else {
            part += IsKept(name[i]) && name[i] != 0 ? char(name[i]) : '_';
        }
        i += take;
    }
    return part;
}

std::string LayerFileName(uint32_t index, uint32_t count, const char* name, const char* suffix) {
    size_t digits = 3;
    // Counts from the largest index, not from `count`: 1000 layers end at 999 and keep three
    // digits, 1001 end at 1000 and get four.
    for (uint32_t largest = count > 0 ? count - 1 : 0; largest >= 1000; largest /= 10) {
        ++digits;
    }
    std::string number = std::to_string(index);
    number.insert(0, digits > number.size() ? digits - number.size() : 0, '0');
    const std::string part =
        SafeNamePart(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
    return number + (part.empty() ? "" : "-" + part) + suffix;
}
