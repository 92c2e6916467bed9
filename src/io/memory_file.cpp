/*
 * Serves the file interface from bytes in memory, with Data and Size hiding from the reading side
 * whether they are owned or borrowed. Open comes first: it sets the mode that reads, writes and
 * seeks check, and puts the position at 0. Read and Write advance that position, Seek replaces it,
 * and InView exposes the bytes there without moving it. Owned bytes outlast Close, so a file can
 * be written, closed and opened again for reading.
 */
#include "io/memory_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/kelvor_error.h"

CKFileMemory::CKFileMemory(std::vector<uint8_t> bytes) : m_owned(std::move(bytes)) {}

CKFileMemory::CKFileMemory(const uint8_t* data, size_t size)
    : m_borrowed(data), m_borrowedSize(data ? size : 0) {
    if (!data) {
        RaiseError(ERR_BAD_PARAMETER);
    }
}

void CKFileMemory::Open(int32_t mode) {
    if (m_mode != 0) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    switch (mode) {
    case 1:
        // After Delete, only an open in mode 2 or 3 brings the file back, empty.
        if (m_deleted) {
            RaiseError(ERR_OPEN_READ);
        }
        break;
    case 2:
    case 3:
        if (m_borrowed) {
            RaiseError(ERR_OPEN_WRITE);
        }
        if (mode == 3) {
            m_owned.clear();
        }
        break;
    default:
        RaiseError(ERR_OPEN_WRITE);
    }
    m_deleted = false;
    m_mode = mode;
    m_position = 0;
}

void CKFileMemory::Write(const void* buffer, uint32_t count) {
    if ((m_mode != 2 && m_mode != 3) || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    // A write past the end fills the gap with zeros: 4 bytes, position 10 and count 2 give 12
    // bytes, of which 4 to 9 are zero. Growing may move the bytes, so pointers taken earlier from
    // InView no longer hold.
    if (m_owned.size() < m_position + count) {
        m_owned.resize(m_position + count);
    }
    std::memcpy(m_owned.data() + m_position, buffer, count);
    m_position += count;
}

void CKFileMemory::Flush() {
    if (m_mode != 2 && m_mode != 3) {
        RaiseError(ERR_BAD_PARAMETER);
    }
}

uint32_t CKFileMemory::Read(void* buffer, uint32_t count, uint8_t exact) {
    if ((m_mode != 1 && m_mode != 2) || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    const uint64_t size = Size();
    // A seek may have gone past the end, where the plain subtraction would wrap.
    const uint64_t available = m_position < size ? size - m_position : 0;
    const uint32_t got = static_cast<uint32_t>(std::min<uint64_t>(count, available));
    if (got > 0) {
        std::memcpy(buffer, Data() + m_position, got);
    }
    // Moves before the exact check, so a read that raises has still consumed what there was: 10
    // bytes, position 8 and count 4 copy 2 and leave the position at 10.
    m_position += got;
    if (exact && got < count) {
        RaiseError(ERR_READ);
    }
    return got;
}

void CKFileMemory::Close() {
    m_mode = 0;
}

void CKFileMemory::Delete() {
    // Comes before the check, so a refused deletion also leaves the file closed.
    Close();
    if (m_deleted || m_borrowed) {
        RaiseError(ERR_DELETE);
    }
    m_deleted = true;
    m_owned.clear();
}

uint32_t CKFileMemory::GetSize() {
    if (m_mode == 0) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    // As on disk, a size that the 32-bit answer cannot carry is a failure.
    if (Size() >= 0xFFFFFFFFull) {
        RaiseError(ERR_SEEK);
    }
    return static_cast<uint32_t>(Size());
}

uint32_t CKFileMemory::Seek(int32_t distance, int32_t origin) {
    if (m_mode == 0) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    m_position = SeekTarget(m_position, Size(), distance, origin);
    return uint32_t(m_position);
}

// All of the bytes are in view, whatever the reader wants.
const uint8_t* CKFileMemory::InView(uint32_t* available, uint64_t) {
    *available = 0;
    if ((m_mode != 1 && m_mode != 2) || !Data()) {
        return nullptr;
    }
    const uint64_t size = Size();
    if (m_position < size) {
        *available = static_cast<uint32_t>(std::min<uint64_t>(size - m_position, UINT32_MAX));
        return Data() + m_position;
    }
    // At or past the end the answer is an address with no bytes available, not null, which would
    // mean that the file is not in view.
    return Data() + size;
}
