#include "blend/blend_tables.h"

namespace {

uint8_t g_div255[kDiv255Entries];

// The runtime's rand() after srand(1), written out so that the noise is the
// same on every platform.
class CNoiseGenerator {
public:
    uint32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }

private:
    uint32_t m_state = 1;
};

void FillTables() {
    for (uint32_t i = 0; i < kDiv255Entries; ++i) {
        g_div255[i] = static_cast<uint8_t>((i + 128) / 255);
    }
    CNoiseGenerator noise;
    for (auto& row : NoiseTable) {
        for (uint8_t& entry : row) {
            entry = static_cast<uint8_t>(noise.Next() % 254);
        }
    }
    // The integer square root of 255 * i, in integers: the same bytes
    // whatever floating-point precision the calling thread has set.
    for (uint32_t i = 0, root = 0; i < 256; ++i) {
        while ((root + 1) * (root + 1) <= 255 * i) {
            ++root;
        }
        SqrtTable[i] = static_cast<uint8_t>(root);
    }
    for (uint32_t a = 0; a < 256; ++a) {
        RecipTable[a][0] = 0;
        for (uint32_t j = 1; j < 256; ++j) {
            RecipTable[a][j] = (a * 65536u + j / 2) / j;
        }
    }
}

} // namespace

const uint8_t* const Div255Table = g_div255;
uint32_t RecipTable[256][256];
uint8_t SqrtTable[256];
uint8_t NoiseTable[128][128];

void BuildBlendTables() {
    // The first caller fills the tables; every other caller, on any thread,
    // waits until they are complete. Nothing writes them afterwards.
    static const bool built = (FillTables(), true);
    (void)built;
}
