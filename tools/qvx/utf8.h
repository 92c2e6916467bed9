// UTF-8 as the tool checks it in texts from files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Length of the valid UTF-8 sequence at `bytes` (1 for ASCII), or 0.
size_t Utf8Length(const uint8_t* bytes, size_t size);

// Whether all of `text` is valid UTF-8.
bool IsUtf8(const std::string& text);
