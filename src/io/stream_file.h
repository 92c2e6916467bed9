// A file read through a caller's callbacks (a GIO stream, a Python file
// object, a member of an archive), with the disk file's rules for reading:
// open for reading only, the same end-of-file behaviour of Read with and
// without exact, the same Seek origins and failures. The length is asked
// once on opening; the position is the file's own, and the source is moved
// to it only before a read. Small reads are served from a read-ahead buffer
// of kStreamBufferBytes, filled by as few callbacks as the source allows, so
// that a reader's many small reads do not each cost a call into the source.
// A failed read or seek raises ERR_READ, a length that cannot be had
// ERR_SEEK, as a failing disk would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/file.h"

// The callbacks, as the C interface's gwqvx_stream gives them.
struct SStreamCallbacks {
    void* user = nullptr;
    // Up to `count` bytes into `buffer`: how many, 0 at the end, -1 on an error.
    int64_t (*read)(void* user, void* buffer, size_t count) = nullptr;
    // To `offset` bytes from the start: 0, or -1 on an error.
    int (*seek)(void* user, uint64_t offset) = nullptr;
    // The length in bytes, or -1.
    int64_t (*length)(void* user) = nullptr;
};

constexpr uint32_t kStreamBufferBytes = 64 * 1024;

class CKFileStream : public vcKFile {
public:
    // Raises ERR_BAD_PARAMETER when a callback is missing.
    explicit CKFileStream(const SStreamCallbacks& callbacks);
    ~CKFileStream() override = default;
    CKFileStream(const CKFileStream&) = delete;
    CKFileStream& operator=(const CKFileStream&) = delete;

    void Open(int32_t mode) override;
    void Write(const void* buffer, uint32_t count) override;
    void Flush() override;
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    void Close() override;
    void Delete() override;
    uint32_t GetSize() override;
    uint32_t Seek(int32_t distance, int32_t origin) override;

private:
    // Reads from the source at m_position into `buffer`: at least `needed`
    // bytes and up to `room`, fewer only when the source ends first. A
    // failure after `needed` bytes ends the read there; one before raises.
    uint32_t ReadSource(uint8_t* buffer, uint32_t needed, uint32_t room);

    SStreamCallbacks m_callbacks;
    uint64_t m_length = 0;
    uint64_t m_position = 0;
    uint64_t m_sourcePosition = 0; // where the source stands; UINT64_MAX when unknown
    bool m_open = false;
    // The read-ahead: m_bufferLength bytes of the source from m_bufferStart.
    uint8_t m_buffer[kStreamBufferBytes];
    uint64_t m_bufferStart = 0;
    uint32_t m_bufferLength = 0;
};
