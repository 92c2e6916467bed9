// A small writer of JSON. Indented by default: objects and arrays laid out
// one member per line, short arrays of numbers on one line. On one line
// when made with `EJsonLayout::kOneLine`, for a JSON object per output line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class EJsonLayout { kIndented, kOneLine };

class CJsonWriter {
public:
    explicit CJsonWriter(EJsonLayout layout = EJsonLayout::kIndented) : m_layout(layout) {}

    // Containers: `Open('{')` or `Open('[')`, closed by the matching Close.
    void Open(char bracket);
    void Close(char bracket);
    // Starts an object member; its value follows.
    void Key(const std::string& key);
    // Starts an array element laid out on its own line.
    void Item();

    // Values, written as they are.
    void Raw(const std::string& text) { m_out += text; }
    void Null() { m_out += "null"; }
    void Number(int64_t value) { m_out += std::to_string(value); }
    // The shortest text that reads back as the same double; null for an
    // infinity or a NaN, which JSON cannot hold.
    void Real(double value);
    void Bool(bool value) { m_out += value ? "true" : "false"; }
    // Bytes as a JSON string, up to the first zero byte. Valid UTF-8 passes
    // as it is; any other byte is taken as Latin-1.
    void String(const uint8_t* bytes, size_t size);
    void String(const std::string& text) {
        String(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // Bytes as a string of lowercase hex digits.
    void Hex(const uint8_t* bytes, size_t size);

    const std::string& Text() const { return m_out; }

private:
    void NewLine();

    EJsonLayout m_layout;
    std::string m_out;
    int m_depth = 0;
    bool m_first = true;
};
