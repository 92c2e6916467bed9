// A small writer of indented JSON: objects and arrays laid out one member
// per line, short arrays of numbers on one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CJsonWriter {
public:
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

    std::string m_out;
    int m_depth = 0;
    bool m_first = true;
};
