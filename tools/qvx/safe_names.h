// File names made from layer names that stay inside the folder they are
// written to, whatever the names hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name as part of a file name: letters, digits and - _ . + ( ) , kept,
// UTF-8 beyond ASCII kept, a space and any other byte ('/', '\\', control
// characters, bytes that are not UTF-8) made '_'; at most 64 bytes.
std::string SafeNamePart(const uint8_t* name, size_t size);

// "007-Sky.png": the index first, zero-padded to the digits of the largest
// index (at least three) so that the names sort in layer order, then the
// safe name part and `suffix`; "007.png" for a name that gives nothing.
// Distinct indices give distinct names.
std::string LayerFileName(uint32_t index, uint32_t count, const char* name, const char* suffix);
