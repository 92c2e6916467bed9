// The arithmetic tables every blend kernel shares. They are process-wide
// static storage, filled once by the first BuildBlendTables call and only
// read from then on, so requests on any number of threads share them.
#pragma once

#include <cstdint>

constexpr uint32_t kDiv255Entries = 65026;

// Entry i = (i + 128) / 255 for i = 0..65025.
extern const uint8_t* const Div255Table;
// RecipTable[a][j] = (a * 65536 + j / 2) / j for j = 1..255: a / j in 16.16,
// rounded half up. Column 0 is unused and 0.
extern uint32_t RecipTable[256][256];
// Entry i = the integer square root of 255 * i.
extern uint8_t SqrtTable[256];
// The first 16384 outputs of the runtime's rand() seeded with 1, each
// modulo 254, row by row.
extern uint8_t NoiseTable[128][128];

// Fills the four tables on the first call in the process; later calls only
// make sure that fill has completed. Thread-safe, and it cannot fail: the
// tables need no allocation. Call it before the first kernel runs.
void BuildBlendTables();

inline uint32_t Div255(uint32_t x) {
    return Div255Table[x];
}
