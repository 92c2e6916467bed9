// The arithmetic tables every blend kernel shares. They are process-wide:
// each decode request builds them before reading and frees the division
// table afterwards, so requests must not overlap.
#pragma once

#include <cstdint>

#include "conduit/error_codes.h"

constexpr uint32_t kDiv255Entries = 65026;

// Entry i = (i + 128) / 255 for i = 0..65025, in one global-memory block
// kept locked while it exists; null outside a request.
extern const uint8_t* Div255Table;
// RecipTable[a][j] = (a * 65536 + j / 2) / j for j = 1..255: a / j in 16.16,
// rounded half up. Column 0 is unused and 0.
extern uint32_t RecipTable[256][256];
// Entry i = the integer square root of 255 * i.
extern uint8_t SqrtTable[256];
// The first 16384 outputs of the runtime's rand() seeded with 1, each
// modulo 254, row by row.
extern uint8_t NoiseTable[128][128];

// Builds the four tables; ERR_OUT_OF_MEMORY when the division table's block
// cannot be had (no table is usable then).
KelvorErrorCode BuildBlendTables();
// Releases the division table's block; the static tables stay.
void FreeBlendTables();

inline uint32_t Div255(uint32_t x) {
    return Div255Table[x];
}
