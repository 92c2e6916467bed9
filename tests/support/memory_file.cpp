#include "support/memory_file.h"

#include <algorithm>
#include <cstring>

#include "platform/kelvor_error.h"

namespace qvxtest {

void CMemoryFile::Open(int32_t mode) {
    if (m_mode != 0) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    ++m_opens;
    switch (mode) {
    case 1:
        if (m_missing || m_deleted) {
            RaiseError(ERR_OPEN_READ);
        }
        break;
    case 2:
        break;
    case 3:
        m_bytes.clear();
        break;
    default:
        RaiseError(ERR_OPEN_WRITE);
    }
    m_deleted = false;
    m_mode = mode;
    m_position = 0;
}

void CMemoryFile::Write(const void* buffer, uint32_t count) {
    if ((m_mode != 2 && m_mode != 3) || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    if (m_bytes.size() < m_position + count) {
        m_bytes.resize(m_position + count);
    }
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
}

void CMemoryFile::Flush() {
    if (m_mode != 2 && m_mode != 3) {
        RaiseError(ERR_BAD_PARAMETER);
    }
}

uint32_t CMemoryFile::Read(void* buffer, uint32_t count, uint8_t exact) {
    if ((m_mode != 1 && m_mode != 2) || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    ++m_reads;
    if (m_failReadAt != 0 && m_reads == m_failReadAt) {
        m_failReadAt = 0;
        RaiseError(ERR_READ);
    }
    uint64_t available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    uint32_t got = static_cast<uint32_t>(std::min<uint64_t>(count, available));
    if (got > 0) {
        std::memcpy(buffer, m_bytes.data() + m_position, got);
    }
    m_position += got;
    m_bytesRead += got;
    if (exact && got < count) {
        RaiseError(ERR_READ);
    }
    return got;
}

void CMemoryFile::Close() {
    m_mode = 0;
}

void CMemoryFile::Delete() {
    Close();
    if (m_deleted) {
        RaiseError(ERR_DELETE);
    }
    m_deleted = true;
    m_bytes.clear();
}

uint32_t CMemoryFile::GetSize() {
    if (m_mode == 0) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    return static_cast<uint32_t>(m_bytes.size());
}

uint32_t CMemoryFile::Seek(int32_t distance, int32_t origin) {
    if (m_mode == 0) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    ++m_seeks;
    if (m_failSeekAt != 0 && m_seeks == m_failSeekAt) {
        m_failSeekAt = 0;
        RaiseError(ERR_SEEK);
    }
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = static_cast<int64_t>(m_position);
        break;
    case 2:
        base = static_cast<int64_t>(m_bytes.size());
        break;
    default:
        RaiseError(ERR_SEEK);
    }
    int64_t target = base + distance;
    // As on disk: no position before the start, and none that does not fit
    // the 32-bit answer; moving past the end is allowed.
    if (target < 0 || target >= 0xFFFFFFFFll) {
        RaiseError(ERR_SEEK);
    }
    m_position = static_cast<uint64_t>(target);
    return static_cast<uint32_t>(m_position);
}

const uint8_t* CMemoryFile::InView(uint32_t* available) {
    *available = 0;
    if (!m_inView || m_mode == 0) {
        return nullptr;
    }
    // As a disk file's view: no more than a 32-bit count from here.
    if (m_position < m_bytes.size()) {
        *available =
            static_cast<uint32_t>(std::min<uint64_t>(m_bytes.size() - m_position, 0xFFFFFFFFu));
    }
    return m_bytes.data() + std::min<uint64_t>(m_position, m_bytes.size());
}

} // namespace qvxtest
