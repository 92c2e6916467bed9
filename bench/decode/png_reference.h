// The flattened picture stored as a PNG, written and read with libpng: the
// reference that a decode of the layered file is compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace bench {

// Writes a 24-bit DIB as an RGB PNG (libpng's default compression);
// raises std::runtime_error on failure.
void WriteDibAsPng(HGLOBAL dib, const std::string& path);

// Decodes the PNG at `path` into `rgb` (rows from the top, 3 bytes a pixel)
// with libpng; false on any failure.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, uint32_t& width, uint32_t& height);

} // namespace bench
