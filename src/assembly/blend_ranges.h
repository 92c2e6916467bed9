// A layer's blend ranges turned into the weight tables the blend kernels
// read (SBlendRanges, blend/blend.h).
//
// Each range is four bounds 0..255: values between the inner bounds pass
// fully, values between an outer and an inner bound pass partly, values
// outside pass not at all. Bounds 0, 0, 255, 255 make a range inactive.
#pragma once

#include <cstdint>

#include "blend/blend.h"
#include "conduit/records.h"

// Fills the whole record from the layer's five entries (grey, red, green,
// blue, a fifth channel) and answers the number of active ranges.
int32_t BuildBlendRanges(const SBlendRangePair entries[5], SBlendRanges* out);

// Fills one 256-entry weight table from four bounds. Bounds in any order
// give a table; no entry outside the table is ever written.
void BuildRangeTable(uint8_t table[256], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
