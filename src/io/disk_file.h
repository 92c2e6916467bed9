// A file on disk. Written straight through the system; read either the
// same way, or, when the fast decode path is on and the file opened for
// reading can be mapped, from a view of the whole file, made when a reader
// first asks for bytes in view: reads and seeks
// are then memory copies and arithmetic with exactly the results the
// system's calls give (short reads at the end, seeks past the end, no
// position before the start or beyond 32 bits), and the readers may take
// bytes from the view directly (InView).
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
    const uint8_t* InView(uint32_t* available) override;

    const char* Path() const { return m_path; }
    int32_t Mode() const { return m_mode; }
    bool Mapped() const { return m_view != nullptr; }

private:
    bool IsOpen() const { return m_mode != 0 && m_handle != INVALID_HANDLE_VALUE; }
    void MapForReading();
    void Unmap();

    char m_path[kMaxPath + 1];
    HANDLE m_handle;
    int32_t m_mode; // 0 closed, 1 read, 2 read and write, 3 write
    // The mapped file, or null; its size when mapped and the position the
    // view's reads and seeks keep in place of the system's.
    bool m_viewWanted = false; // opened for reading on the fast path, not yet viewed
    const uint8_t* m_view = nullptr;
    uint64_t m_viewSize = 0;
    uint64_t m_position = 0;
};
