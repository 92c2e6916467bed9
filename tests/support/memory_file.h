// The library's in-memory file with what tests need on top: it can fail its
// n-th read or seek, so that every I/O failure path of a reader can be
// reached, it can play a file that does not exist, and it counts what was
// asked of it.
#pragma once

#include <cstdint>
#include <vector>

#include "io/memory_file.h"

namespace qvxtest {

class CMemoryFile : public CKFileMemory {
public:
    explicit CMemoryFile(std::vector<uint8_t> bytes = {}) : CKFileMemory(std::move(bytes)) {}
    ~CMemoryFile() override = default;

    void Open(int32_t mode) override;
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    uint32_t Seek(int32_t distance, int32_t origin) override;
    // The bytes, once SetInView(true) has put them in view.
    const uint8_t* InView(uint32_t* available, uint64_t wanted) override;

    // Makes Open(1) fail as for a file that does not exist.
    void SetMissing(bool missing) { m_missing = missing; }
    // Offers the bytes to the readers as a mapped disk file does (off at
    // first: every byte is read).
    void SetInView(bool inView) { m_inView = inView; }
    // The n-th Read (or Seek) from now raises ERR_READ (ERR_SEEK); 1 = the
    // next one, 0 = none.
    void FailNthRead(uint64_t n) { m_failReadAt = n ? m_reads + n : 0; }
    void FailNthSeek(uint64_t n) { m_failSeekAt = n ? m_seeks + n : 0; }

    uint64_t Opens() const { return m_opens; }
    uint64_t Reads() const { return m_reads; }
    uint64_t Seeks() const { return m_seeks; }
    uint64_t BytesRead() const { return m_bytesRead; }

private:
    bool m_missing = false;
    bool m_inView = false;
    uint64_t m_opens = 0;
    uint64_t m_reads = 0;
    uint64_t m_seeks = 0;
    uint64_t m_bytesRead = 0;
    uint64_t m_failReadAt = 0;
    uint64_t m_failSeekAt = 0;
};

} // namespace qvxtest
