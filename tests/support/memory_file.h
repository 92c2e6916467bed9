// A vcKFile over bytes in memory with the disk file's rules: the same open
// modes and their errors, the same end-of-file behaviour of Read with and
// without exact, the same Seek origins and failures. It can fail its n-th
// read or seek, so that every I/O failure path of a reader can be reached,
// and it counts what was asked of it.
#pragma once

#include <cstdint>
#include <vector>

#include "io/file.h"

namespace qvxtest {

class CMemoryFile : public vcKFile {
public:
    explicit CMemoryFile(std::vector<uint8_t> bytes = {}) : m_bytes(std::move(bytes)) {}
    ~CMemoryFile() override = default;

    void Open(int32_t mode) override;
    void Write(const void* buffer, uint32_t count) override;
    void Flush() override;
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    void Close() override;
    void Delete() override;
    uint32_t GetSize() override;
    uint32_t Seek(int32_t distance, int32_t origin) override;
    // The bytes, once SetInView(true) has put them in view.
    const uint8_t* InView(uint32_t* available) override;

    // Makes Open(1) fail as for a file that does not exist.
    void SetMissing(bool missing) { m_missing = missing; }
    // Offers the bytes to the readers as a mapped disk file does (off at
    // first: every byte is read).
    void SetInView(bool inView) { m_inView = inView; }
    // The n-th Read (or Seek) from now raises ERR_READ (ERR_SEEK); 1 = the
    // next one, 0 = none.
    void FailNthRead(uint64_t n) { m_failReadAt = n ? m_reads + n : 0; }
    void FailNthSeek(uint64_t n) { m_failSeekAt = n ? m_seeks + n : 0; }

    bool IsOpen() const { return m_mode != 0; }
    int32_t Mode() const { return m_mode; }
    uint64_t Position() const { return m_position; }
    uint64_t Opens() const { return m_opens; }
    uint64_t Reads() const { return m_reads; }
    uint64_t Seeks() const { return m_seeks; }
    uint64_t BytesRead() const { return m_bytesRead; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_position = 0;
    int32_t m_mode = 0;
    bool m_missing = false;
    bool m_inView = false;
    bool m_deleted = false;
    uint64_t m_opens = 0;
    uint64_t m_reads = 0;
    uint64_t m_seeks = 0;
    uint64_t m_bytesRead = 0;
    uint64_t m_failReadAt = 0;
    uint64_t m_failSeekAt = 0;
};

} // namespace qvxtest
