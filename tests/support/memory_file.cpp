/*
 * Puts counting and planned failures in front of the library's in-memory file: each override does
 * its own bookkeeping, may raise an error, and otherwise leaves the work to CKFileMemory.
 */
#include "support/memory_file.h"

#include "platform/kelvor_error.h"

namespace qvxtest {

void CMemoryFile::Open(int32_t mode) {
    // Opening a file that is already open is neither counted nor failed as missing.
    if (!IsOpen()) {
        ++m_opens;
        if (mode == 1 && m_missing) {
            RaiseError(ERR_OPEN_READ);
        }
    }
    CKFileMemory::Open(mode);
}

uint32_t CMemoryFile::Read(void* buffer, uint32_t count, uint8_t exact) {
    if ((Mode() == 1 || Mode() == 2) && buffer) {
        ++m_reads;
        // The counter already includes this call: FailNthRead(1) after 4 reads stores 5, which the
        // next counted read reaches.
        if (m_failReadAt != 0 && m_reads == m_failReadAt) {
            m_failReadAt = 0;
            RaiseError(ERR_READ);
        }
    }
    const uint64_t before = Position();
    try {
        const uint32_t got = CKFileMemory::Read(buffer, count, exact);
        m_bytesRead += got;
        return got;
    } catch (...) {
        // A read that throws may still have moved the position; those bytes count as read.
        m_bytesRead += Position() - before;
        throw;
    }
}

uint32_t CMemoryFile::Seek(int32_t distance, int32_t origin) {
    if (IsOpen()) {
        ++m_seeks;
        if (m_failSeekAt != 0 && m_seeks == m_failSeekAt) {
            m_failSeekAt = 0;
            RaiseError(ERR_SEEK);
        }
    }
    return CKFileMemory::Seek(distance, origin);
}

const uint8_t* CMemoryFile::InView(uint32_t* available, uint64_t wanted) {
    if (!m_inView) {
        *available = 0;
        return nullptr;
    }
    return CKFileMemory::InView(available, wanted);
}

} // namespace qvxtest
