// A file held in memory, with the disk file's rules: the same open modes and
// their errors, the same end-of-file behaviour of Read with and without
// exact, the same Seek origins and failures. It either owns its bytes (and
// can then be written) or reads bytes that its creator keeps alive for the
// file's whole life (read only: opening it for writing fails as a file
// that cannot be written).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/file.h"

class CKFileMemory : public vcKFile {
public:
    // A file that owns `bytes`.
    explicit CKFileMemory(std::vector<uint8_t> bytes = {});
    // A read-only file over `size` bytes at `data`, which are not copied.
    CKFileMemory(const uint8_t* data, size_t size);
    ~CKFileMemory() override = default;
    CKFileMemory(const CKFileMemory&) = delete;
    CKFileMemory& operator=(const CKFileMemory&) = delete;

    void Open(int32_t mode) override;
    void Write(const void* buffer, uint32_t count) override;
    void Flush() override;
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    void Close() override;
    void Delete() override;
    uint32_t GetSize() override;
    uint32_t Seek(int32_t distance, int32_t origin) override;
    // The bytes from the position on, while the file is open for reading,
    // as a mapped disk file offers its view.
    const uint8_t* InView(uint32_t* available, uint64_t wanted) override;

    bool IsOpen() const { return m_mode != 0; }
    int32_t Mode() const { return m_mode; }
    uint64_t Position() const { return m_position; }
    // The bytes of a file that owns them (empty for a read-only view).
    const std::vector<uint8_t>& Bytes() const { return m_owned; }
    // The bytes the file reads, owned or not, and their count.
    const uint8_t* Data() const { return m_borrowed ? m_borrowed : m_owned.data(); }
    uint64_t Size() const { return m_borrowed ? m_borrowedSize : m_owned.size(); }

private:
    std::vector<uint8_t> m_owned;
    const uint8_t* m_borrowed = nullptr;
    size_t m_borrowedSize = 0;
    uint64_t m_position = 0;
    int32_t m_mode = 0; // 0 closed, 1 read, 2 read and write, 3 write
    bool m_deleted = false;
};
