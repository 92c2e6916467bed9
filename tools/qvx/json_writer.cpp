/*
 * Builds JSON by appending to one string, while a depth count and a first-member flag decide where
 * commas, line breaks and indents go. Key and Item put the separator in front of a member, and the
 * value calls after them append text alone, so a value written without either gets no comma.
 * Callers pair Open with Close themselves.
 */
#include "tools/qvx/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/qvx/utf8.h"

namespace {

void AppendEscape(std::string& out, uint32_t code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    out += escape;
}

} // namespace

void CJsonWriter::NewLine() {
    if (!m_first) {
        m_out += ',';
    }
    if (m_layout == EJsonLayout::kIndented) {
        m_out += '\n';
        m_out.append(size_t(2 * m_depth), ' ');
    }
    m_first = false;
}

void CJsonWriter::Open(char bracket) {
    m_out += bracket;
    ++m_depth;
    m_first = true;
}

void CJsonWriter::Close(char bracket) {
    // The depth drops first so that the bracket lines up with the line that opened it. An empty
    // container skips the break and comes out as {} or [].
    --m_depth;
    if (!m_first && m_layout == EJsonLayout::kIndented) {
        m_out += '\n';
        m_out.append(size_t(2 * m_depth), ' ');
    }
    m_out += bracket == '{' ? '}' : ']';
    // The closed container is itself a member of its parent, so the next one there needs a comma.
    m_first = false;
}

void CJsonWriter::Key(const std::string& key) {
    NewLine();
    String(key);
    m_out += m_layout == EJsonLayout::kIndented ? ": " : ":";
}

void CJsonWriter::Real(double value) {
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    char text[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value); // whole numbers without an exponent
        m_out += text;
        return;
    }
    // Tries growing precision until the text reads back as the same double: 0.1 stops at one
    // digit, and 17 are enough for an IEEE double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    m_out += text;
}

void CJsonWriter::Item() {
    NewLine();
}

void CJsonWriter::String(const uint8_t* bytes, size_t size) {
    m_out += '"';
    for (size_t i = 0; i < size && bytes[i] != 0;) {
        uint8_t byte = bytes[i];
        size_t length = Utf8Length(bytes + i, size - i);
        if (byte == '"' || byte == '\\') {
            m_out += '\\';
            m_out += char(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(m_out, byte);
        } else if (length == 0) {
            AppendEscape(m_out, byte); // Latin-1
            length = 1;
        } else {
            m_out.append(reinterpret_cast<const char*>(bytes + i), length);
            i += length;
            continue;
        }
        i += 1;
    }
    m_out += '"';
}

void CJsonWriter::Hex(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    m_out += '"';
    for (size_t i = 0; i < size; ++i) {
        m_out += kDigits[bytes[i] >> 4];
        m_out += kDigits[bytes[i] & 0xF];
    }
    m_out += '"';
}
