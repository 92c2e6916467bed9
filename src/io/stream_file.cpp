/*
 * Reads a caller's source through callbacks, keeping two positions: the reader's own, which Seek
 * changes without touching the source, and the source's, which ReadSource brings into line only
 * when it must fetch. Read first takes what the read-ahead buffer holds, then fetches the rest,
 * either through that buffer or, for large reads, straight into the caller's memory. Open must
 * come first, as it takes the length that bounds each read and forgets the state of an earlier
 * opening.
 */
#include "io/stream_file.h"

#include <algorithm>
#include <cstring>

#include "platform/kelvor_error.h"

namespace {

// No real position equals this: lengths come from an int64_t and Seek answers fit 32 bits.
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
    // The source may stand anywhere now, so the first fetch has to seek.
    m_sourcePosition = kUnknown;
    m_bufferLength = 0;
    m_open = true;
}

void CKFileStream::Write(const void*, uint32_t) {
    RaiseError(ERR_BAD_PARAMETER);
}

void CKFileStream::Flush() {
    RaiseError(ERR_BAD_PARAMETER);
}

// Leaves m_position alone; Read advances it by the answer. The source is sought only when it
// stands elsewhere, so fetches in sequence need no seek.
uint32_t CKFileStream::ReadSource(uint8_t* buffer, uint32_t needed, uint32_t room) {
    if (m_sourcePosition != m_position) {
        if (m_callbacks.seek(m_callbacks.user, m_position) != 0) {
            m_sourcePosition = kUnknown;
            RaiseError(ERR_READ);
        }
        m_sourcePosition = m_position;
    }
    uint32_t got = 0;
    while (got < room) {
        const int64_t answer = m_callbacks.read(m_callbacks.user, buffer + got, room - got);
        // An answer larger than the request counts as a failure too, since adding it would take
        // got beyond room. After a failure the source's place is unknown, which makes the next
        // fetch seek again.
        if (answer < 0 || uint64_t(answer) > room - got) {
            m_sourcePosition = kUnknown;
            if (got >= needed) {
                break; // what was asked for is here; the read-ahead stops short
            }
            RaiseError(ERR_READ);
        }
        if (answer == 0) {
            break; // the source ended before its length
        }
        got += uint32_t(answer);
        m_sourcePosition += uint64_t(answer);
    }
    return got;
}

uint32_t CKFileStream::Read(void* buffer, uint32_t count, uint8_t exact) {
    if (!m_open || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    const uint64_t available = m_position < m_length ? m_length - m_position : 0;
    const uint32_t wanted = uint32_t(std::min<uint64_t>(count, available));
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t got = 0;
    // What the read-ahead holds of the bytes asked for.
    if (wanted > 0 && m_position >= m_bufferStart &&
        m_position < m_bufferStart + m_bufferLength) {
        const uint32_t offset = uint32_t(m_position - m_bufferStart);
        // With 65536 bytes held from 1000, a read of 1000 at 66000 has offset 65000 and gets 536
        // here; the other 464 are fetched below.
        got = std::min(wanted, m_bufferLength - offset);
        std::memcpy(out, m_buffer + offset, got);
        // Must move before the fetch, because ReadSource reads at m_position.
        m_position += got;
    }
    if (got < wanted) {
        const uint32_t rest = wanted - got;
        uint32_t read = 0;
        if (rest >= kStreamBufferBytes) {
            read = ReadSource(out + got, rest, rest); // large reads go straight in
        } else {
            const uint64_t left = m_length - m_position;
            // Never less than rest, which is below the buffer's size here and within what is left
            // of the file.
            const uint32_t room = uint32_t(std::min<uint64_t>(kStreamBufferBytes, left));
            // Emptied first, so that if ReadSource raises, the buffer doesn't claim bytes for its
            // new start that never arrived.
            m_bufferLength = 0;
            m_bufferStart = m_position;
            m_bufferLength = ReadSource(m_buffer, rest, room);
            // Less than rest when the source ended before the length it gave; without exact that
            // is a short read.
            read = std::min(rest, m_bufferLength);
            std::memcpy(out + got, m_buffer, read);
        }
        got += read;
        m_position += read;
    }
    if (exact && got < count) {
        RaiseError(ERR_READ);
    }
    return got;
}

void CKFileStream::Close() {
    m_open = false;
}

void CKFileStream::Delete() {
    // The file ends up closed although deleting always raises.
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
    // The read-ahead is kept, so going back to a place inside it costs no callback.
    m_position = SeekTarget(m_position, m_length, distance, origin);
    return uint32_t(m_position);
}
