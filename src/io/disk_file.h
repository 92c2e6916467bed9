// A file on disk, read and written straight through the system without
// buffering of its own.
#pragma once

#include "io/file.h"
#include "platform/win32.h"

class CKFileDisk : public vcKFile {
public:
    static constexpr int kMaxPath = 512;

    // Raises ERR_BAD_PARAMETER for a path longer than 512 characters.
    // Does not open the file.
    explicit CKFileDisk(const char* path);
    ~CKFileDisk() override;
    CKFileDisk(const CKFileDisk&) = delete;
    CKFileDisk& operator=(const CKFileDisk&) = delete;

    void Open(int32_t mode) override;
    void Write(const void* buffer, uint32_t count) override;
    void Flush() override;
    uint32_t Read(void* buffer, uint32_t count, uint8_t exact) override;
    void Close() override;
    void Delete() override;
    uint32_t GetSize() override;
    uint32_t Seek(int32_t distance, int32_t origin) override;

    const char* Path() const { return m_path; }
    int32_t Mode() const { return m_mode; }

private:
    bool IsOpen() const { return m_mode != 0 && m_handle != INVALID_HANDLE_VALUE; }

    char m_path[kMaxPath + 1];
    HANDLE m_handle;
    int32_t m_mode; // 0 closed, 1 read, 2 read and write, 3 write
};
