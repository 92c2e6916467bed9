#include "io/stream_file.h"

#include <algorithm>

#include "platform/kelvor_error.h"

namespace {

constexpr uint64_t kUnknown = UINT64_MAX;

} // namespace

CKFileStream::CKFileStream(const SStreamCallbacks& callbacks) : m_callbacks(callbacks) {
    if (!callbacks.read || !callbacks.seek || !callbacks.length) {
        RaiseError(ERR_BAD_PARAMETER);
    }
}

void CKFileStream::Open(int32_t mode) {
    if (m_open) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    if (mode != 1) {
        RaiseError(ERR_OPEN_WRITE);
    }
    const int64_t length = m_callbacks.length(m_callbacks.user);
    if (length < 0) {
        RaiseError(ERR_SEEK);
    }
    m_length = uint64_t(length);
    m_position = 0;
    m_sourcePosition = kUnknown;
    m_open = true;
}

void CKFileStream::Write(const void*, uint32_t) {
    RaiseError(ERR_BAD_PARAMETER);
}

void CKFileStream::Flush() {
    RaiseError(ERR_BAD_PARAMETER);
}

uint32_t CKFileStream::Read(void* buffer, uint32_t count, uint8_t exact) {
    if (!m_open || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    const uint64_t available = m_position < m_length ? m_length - m_position : 0;
    const uint32_t wanted = uint32_t(std::min<uint64_t>(count, available));
    uint32_t got = 0;
    if (wanted > 0 && m_sourcePosition != m_position) {
        if (m_callbacks.seek(m_callbacks.user, m_position) != 0) {
            m_sourcePosition = kUnknown;
            RaiseError(ERR_READ);
        }
        m_sourcePosition = m_position;
    }
    while (got < wanted) {
        const int64_t answer =
            m_callbacks.read(m_callbacks.user, static_cast<uint8_t*>(buffer) + got, wanted - got);
        if (answer < 0 || uint64_t(answer) > wanted - got) {
            m_sourcePosition = kUnknown;
            RaiseError(ERR_READ);
        }
        if (answer == 0) {
            break; // the source ended before its length
        }
        got += uint32_t(answer);
        m_sourcePosition += uint64_t(answer);
    }
    m_position += got;
    if (exact && got < count) {
        RaiseError(ERR_READ);
    }
    return got;
}

void CKFileStream::Close() {
    m_open = false;
}

void CKFileStream::Delete() {
    Close();
    RaiseError(ERR_DELETE);
}

uint32_t CKFileStream::GetSize() {
    if (!m_open) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    // As on disk, a size that the 32-bit answer cannot carry is a failure.
    if (m_length >= 0xFFFFFFFFull) {
        RaiseError(ERR_SEEK);
    }
    return uint32_t(m_length);
}

uint32_t CKFileStream::Seek(int32_t distance, int32_t origin) {
    if (!m_open) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    m_position = SeekTarget(m_position, m_length, distance, origin);
    return uint32_t(m_position);
}
