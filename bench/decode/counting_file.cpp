/*
 * Passes reads and seeks on and counts them, following the position so that backward seeks can be
 * told apart.
 */
#include "decode/counting_file.h"

uint32_t CCountingFile::Read(void* buffer, uint32_t count, uint8_t exact) {
    ++m_use.reads;
    const uint32_t got = m_file.Read(buffer, count, exact);
    m_use.bytesRead += got;
    m_position += got;
    return got;
}

uint32_t CCountingFile::Seek(int32_t distance, int32_t origin) {
    ++m_use.seeks;
    const uint32_t position = m_file.Seek(distance, origin);
    // Strictly lower, so a seek that stays in place does not count.
    if (position < m_position) {
        ++m_use.backwardSeeks;
    }
    m_position = position;
    return position;
}
