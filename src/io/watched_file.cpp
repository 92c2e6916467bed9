/*
 * Passes each operation to an inner file and records where reading stands, so that a failure can
 * be located afterwards. Read recognises block headers purely by the size of the request and the
 * leading magic bytes, then notes their id, offset and form.
 */
#include "io/watched_file.h"

#include <cstring>

namespace {

constexpr uint32_t kHeaderBytes = 10;
constexpr uint32_t kHeaderBytesV3 = 14;
const char kBlockMagic[4] = {'~', 'B', 'K', '\0'};

} // namespace

// Runs while Read handles an exception, so a failing Seek is swallowed here to let the original
// error go on to the caller.
void CKFileWatched::NotePosition() {
    try {
        m_position = m_inner.Seek(0, 1);
    } catch (...) { // the position stays the last one known
    }
}

void CKFileWatched::Open(int32_t mode) {
    m_inner.Open(mode);
    m_position = 0;
}

void CKFileWatched::Write(const void* buffer, uint32_t count) {
    m_inner.Write(buffer, count);
    m_position += count;
}

void CKFileWatched::Flush() {
    m_inner.Flush();
}

uint32_t CKFileWatched::Read(void* buffer, uint32_t count, uint8_t exact) {
    const int64_t start = m_position;
    uint32_t got;
    try {
        got = m_inner.Read(buffer, count, exact);
    } catch (...) {
        // The inner file may have moved before it failed, so it is asked where it stands.
        NotePosition();
        throw;
    }
    m_position = start + got;
    // Only a read that asks for exactly 10 or 14 bytes and gets them all can be a header.
    if ((got == kHeaderBytes || got == kHeaderBytesV3) && count == got &&
        std::memcmp(buffer, kBlockMagic, sizeof kBlockMagic) == 0) {
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        // The id is 16 bits, low byte first: bytes 5 and 1 give 261, which is kept as the last
        // block but has no bit in the 32-bit masks.
        const uint32_t id = bytes[4] | (uint32_t(bytes[5]) << 8);
        m_blockId = static_cast<int32_t>(id);
        m_blockOffset = start;
        if (id < 32) {
            (got == kHeaderBytes ? m_seen : m_seenV3) |= 1u << id;
        }
    }
    return got;
}

void CKFileWatched::Close() {
    m_inner.Close();
}

void CKFileWatched::Delete() {
    m_inner.Delete();
}

uint32_t CKFileWatched::GetSize() {
    return m_inner.GetSize();
}

uint32_t CKFileWatched::Seek(int32_t distance, int32_t origin) {
    const uint32_t position = m_inner.Seek(distance, origin);
    m_position = position;
    return position;
}

bool CKFileWatched::SawBlock(uint32_t id, bool version3) const {
    // The id test comes first because shifting a 32-bit value by 32 or more is undefined.
    return id < 32 && ((version3 ? m_seenV3 : m_seen) >> id & 1u) != 0;
}
