/*
 * Makes a name fit to print on a terminal. IsPrintable and Escaped walk the name with the same
 * PrintableLength, so a name is escaped exactly when that walk meets a byte it refuses. ShownName
 * and QuotedName differ only in how they present a name that needs no escaping.
 */
#include "tools/qvx/shown_name.h"

#include <cstdint>
#include <cstdio>

#include "tools/qvx/utf8.h"

namespace {

// The length of the printable character at `bytes`: a printable ASCII
// character or a UTF-8 sequence of anything but a C1 control; 0 for a byte
// that must be escaped.
size_t PrintableLength(const uint8_t* bytes, size_t size) {
    // Reads the first byte unchecked, so `size` must be at least 1; both loops ensure it.
    if (bytes[0] < 0x80) {
        return bytes[0] >= 0x20 && bytes[0] != 0x7F ? 1 : 0;
    }
    const size_t length = Utf8Length(bytes, size);
    // U+0080 to U+009F are encoded as C2 80 to C2 9F, so these two bytes settle the test.
    const bool c1 = length == 2 && bytes[0] == 0xC2 && bytes[1] < 0xA0;
    return c1 ? 0 : length;
}

void AppendEscape(std::string& out, uint8_t byte) {
    switch (byte) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\v':
        out += "\\v";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    case 0x1B:
        out += "\\e";
        return;
    default:
        break;
    }
    char text[8];
    // Always two hex digits, the most the shell reads after \x, so a following letter stays
    // separate: byte 01 and then "A" gives \x01A.
    std::snprintf(text, sizeof text, "\\x%02X", unsigned(byte));
    out += text;
}

bool IsPrintable(const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    // An empty name passes, so ShownName returns it empty and QuotedName gives ''.
    for (size_t i = 0; i < name.size();) {
        const size_t length = PrintableLength(bytes + i, name.size() - i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Escaped(const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    std::string out = "$'";
    for (size_t i = 0; i < name.size();) {
        const size_t length = PrintableLength(bytes + i, name.size() - i);
        if (length == 0) {
            AppendEscape(out, bytes[i]);
            i += 1;
            continue;
        }
        // Inside $'...' a bare quote would end the string and a backslash would start an escape,
        // so "it's" followed by a line break becomes $'it\'s\n'.
        if (bytes[i] == '\\' || bytes[i] == '\'') {
            out += '\\';
        }
        out.append(name, i, length);
        i += length;
    }
    return out + "'";
}

} // namespace

std::string ShownName(const std::string& name) {
    return IsPrintable(name) ? name : Escaped(name);
}

std::string QuotedName(const std::string& name) {
    return IsPrintable(name) ? "'" + name + "'" : Escaped(name);
}
