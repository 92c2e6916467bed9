// A file on disk. Written straight through the system; read either the
// same way, or, on the fast decode path, from memory once a reader
// first asks for bytes in view: a view of the whole file (a mapping, or on
// the portable build a private copy) when it is small enough, else a window
// of it, read from the system in large pieces and moved along as the reader
// goes; the window grows to what a reader asks to have in view at once,
// and is freed before a larger one is made. Reads and seeks are then memory copies and arithmetic with exactly
// the results the system's calls give (short reads at the end, seeks past
// the end, no position before the start or beyond 32 bits), and the readers
// may take bytes from memory directly (InView).
#pragma once

#include "io/file.h"
#include "platform/decode_path.h"
#include "platform/file_type.h"
#include "platform/win32.h"

class CKFileDisk : public vcKFile {
public:
    static constexpr int kMaxPath = 512;

    // Raises ERR_BAD_PARAMETER for a path longer than 512 characters.
    // Does not open the file. On the reference `decodePath` every read and
    // seek goes through the system.
    explicit CKFileDisk(const char* path, EDecodePath decodePath = DefaultDecodePath());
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
    const uint8_t* InView(uint32_t* available, uint64_t wanted) override;

    const char* Path() const { return m_path; }
    int32_t Mode() const { return m_mode; }
    // Whether reads and seeks are served from memory: the whole file, or a
    // window of it.
    bool Viewed() const { return m_viewKind != EView::kNone; }
    bool Windowed() const { return m_viewKind == EView::kWindow; }

    // For tests, which want small windows: from now on, files larger than
    // `largestWholeView` bytes are read through a window of `windowBytes`
    // bytes (at least one) in the whole process. ResetWindowing restores
    // the sizes a decode uses.
    static void SetWindowing(uint64_t largestWholeView, uint64_t windowBytes);
    static void ResetWindowing();

    // For tests, which change a file while it is read: `beforeCopy` runs
    // right before a whole view is read into memory, `afterCopy` right
    // after, in the whole process (null: nothing).
    static void SetCopyHooks(void (*beforeCopy)(void*), void (*afterCopy)(void*), void* user);

private:
    enum class EView : uint8_t { kNone, kWhole, kWindow };

    bool IsOpen() const { return m_mode != 0 && m_handle != INVALID_HANDLE_VALUE; }
    void MapForReading();
    bool MapWhole(uint64_t size);
    void Unmap();
    // Makes the window hold the bytes from `position` on, at least `wanted`
    // of them where the file has them; false when memory or a read failed.
    bool Bring(uint64_t position, uint64_t wanted);
    // Reads up to `count` bytes at `position` through the system; sets
    // *failed when a read fails other than at the end of the file.
    uint64_t ReadAt(uint64_t position, uint8_t* to, uint64_t count, bool* failed);
    uint32_t ReadViewed(uint8_t* to, uint32_t count);

    char m_path[kMaxPath + 1];
    HANDLE m_handle;
    int32_t m_mode; // 0 closed, 1 read, 2 read and write, 3 write
    EDecodePath m_decodePath;
    bool m_viewWanted = false; // opened for reading on the fast path, not yet viewed
    // The file's size and change time when it was opened for reading on the
    // fast path (m_stampKnown when the system told them), and whether it
    // changed before its view was whole: every read then fails.
    SFileStamp m_openStamp;
    bool m_stampKnown = false;
    bool m_changed = false;
    EView m_viewKind = EView::kNone;
    // Bytes [m_viewStart, m_viewStart + m_viewLength) of the file are at
    // m_view: the whole file, or what the window holds. m_windowCapacity is
    // the window buffer's size. m_viewSize is the file's size when the view
    // was made, and m_position the position kept in place of the system's.
    const uint8_t* m_view = nullptr;
    uint64_t m_viewStart = 0;
    uint64_t m_viewLength = 0;
    uint8_t* m_window = nullptr;
    uint64_t m_windowCapacity = 0;
    uint64_t m_viewSize = 0;
    uint64_t m_position = 0;
    uint64_t m_windowBytes = 0; // taken when the file is viewed
};
