#include "io/disk_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/file_type.h"
#include "platform/kelvor_error.h"
#include "platform/pixel_memory.h"

namespace {

// The largest position a move may reach: SetFilePointer without a high
// part answers positions below its failure value only.
constexpr int64_t kLastPosition = int64_t(INVALID_SET_FILE_POINTER) - 1;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// The largest file viewed whole; larger ones are read through a window. A
// 32-bit process has 2 GiB of addresses for the file, the canvas and the
// layers together, so that a mapping never costs a decode its memory. On
// the portable build a view is a private copy, whose every page is fresh
// memory held as long as the decode: only a file no larger than one window
// is copied whole, and a larger one is read through a window that holds
// what the reader is taking (a channel's stream), never the whole file.
#if defined(_WIN32)
constexpr uint64_t kLargestWholeView = 256 * kMiB;
#else
constexpr uint64_t kLargestWholeView = 1 * kMiB;
#endif
// The bytes a window is read in at once; it grows when a reader wants more
// in view at once (a whole channel, or a large layer's channels inflated
// together), up to kLargestWindow. On the portable build it starts just
// under a MiB: a buffer that small comes in small pages, where a larger one
// takes whole huge pages of 2 MiB.
#if defined(_WIN32)
constexpr uint64_t kWindowBytes = 32 * kMiB;
#else
constexpr uint64_t kWindowBytes = 960 * 1024;
#endif
constexpr uint64_t kLargestWindow = sizeof(void*) < 8 ? 128 * kMiB : 512 * kMiB;

std::atomic<uint64_t> g_largestWholeView{kLargestWholeView};
std::atomic<uint64_t> g_windowBytes{kWindowBytes};

struct SCopyHooks {
    void (*beforeCopy)(void*);
    void (*afterCopy)(void*);
    void* user;
};
SCopyHooks g_copyHooks{nullptr, nullptr, nullptr};

} // namespace

CKFileDisk::CKFileDisk(const char* path, EDecodePath decodePath)
    : m_path{}, m_handle(INVALID_HANDLE_VALUE), m_mode(0), m_decodePath(decodePath) {
    if (!path || lstrlenA(path) > kMaxPath) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    std::strcpy(m_path, path);
}

void CKFileDisk::SetWindowing(uint64_t largestWholeView, uint64_t windowBytes) {
    g_largestWholeView.store(largestWholeView, std::memory_order_relaxed);
    g_windowBytes.store(std::max<uint64_t>(windowBytes, 1), std::memory_order_relaxed);
}

void CKFileDisk::ResetWindowing() {
    SetWindowing(kLargestWholeView, kWindowBytes);
}

void CKFileDisk::SetCopyHooks(void (*beforeCopy)(void*), void (*afterCopy)(void*), void* user) {
    g_copyHooks = SCopyHooks{beforeCopy, afterCopy, user};
}

CKFileDisk::~CKFileDisk() {
    Unmap();
    if (m_handle != INVALID_HANDLE_VALUE) {
        OutputDebugStringA("Warning (CKFileDisk): File not closed. Closing in destructor.\n");
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    m_mode = 0;
}

void CKFileDisk::Open(int32_t mode) {
    if (m_path[0] == '\0' || m_mode != 0 || m_handle != INVALID_HANDLE_VALUE) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    switch (mode) {
    case 1:
        m_handle =
            CreateFileA(m_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        break;
    case 2:
        m_handle = CreateFileA(m_path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
    case 3:
        m_handle = CreateFileA(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
    default:
        m_handle = INVALID_HANDLE_VALUE;
        break;
    }
    // What is read must be a regular file: a pipe or a device could make a
    // read wait for ever.
    if (mode == 1 && m_handle != INVALID_HANDLE_VALUE && !IsRegularFile(m_handle)) {
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    m_mode = mode;
    if (m_handle == INVALID_HANDLE_VALUE) {
        m_mode = 0;
        RaiseError(mode == 1 ? ERR_OPEN_READ : ERR_OPEN_WRITE);
    }
    // The view is made when a reader first asks for bytes in view: a
    // request that only reads the file's first blocks never makes it.
    m_viewWanted = mode == 1 && m_decodePath == EDecodePath::kFast;
    m_changed = false;
    m_stampKnown = m_viewWanted && FileStampOf(m_handle, &m_openStamp);
}

// Views the file, keeping the system's position: whole when it is small
// enough and can be mapped, else through a window. A file that cannot be
// viewed (no bytes, a size or position the system does not give) is read
// through the system as before.
void CKFileDisk::MapForReading() {
    m_viewWanted = false;
    DWORD high = 0;
    const DWORD low = GetFileSize(m_handle, &high);
    const uint64_t size = uint64_t(high) << 32 | low;
    if (low == INVALID_FILE_SIZE || size == 0) {
        return;
    }
    LONG positionHigh = 0;
    const DWORD position = SetFilePointer(m_handle, 0, &positionHigh, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        return;
    }
    m_position = uint64_t(uint32_t(positionHigh)) << 32 | position;
    m_windowBytes = g_windowBytes.load(std::memory_order_relaxed);
    if (size <= g_largestWholeView.load(std::memory_order_relaxed) && MapWhole(size)) {
        return;
    }
    // The window starts empty: the first read or view fills it.
    m_viewKind = EView::kWindow;
    m_view = m_window;
    m_viewStart = 0;
    m_viewLength = 0;
    m_viewSize = size;
}

// Maps the whole file of `size` bytes; false when it cannot be mapped (no
// address space for it, a size that changed meanwhile). A file changed
// between its opening and the end of the copy (the portable build's view
// is a copy) gives no view and fails every read from then on (m_changed):
// a copy cut short, or one made while the file's size or change time moved
// from what they were at the opening, may hold bytes the file never held
// together, or zeros past a cut.
bool CKFileDisk::MapWhole(uint64_t size) {
    HANDLE mapping = CreateFileMappingA(m_handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        return false;
    }
    const SCopyHooks hooks = g_copyHooks;
    if (hooks.beforeCopy) {
        hooks.beforeCopy(hooks.user);
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, SIZE_T(size));
    const DWORD copyError = view ? ERROR_SUCCESS : GetLastError();
    CloseHandle(mapping); // the view keeps what it needs
    if (hooks.afterCopy) {
        hooks.afterCopy(hooks.user);
    }
    if (!view) {
        // A copy cut short: the file is shorter than it was.
        m_changed = m_stampKnown && copyError == ERROR_READ_FAULT;
        return m_changed;
    }
    SFileStamp now;
    if (m_stampKnown && (!FileStampOf(m_handle, &now) || now != m_openStamp)) {
        UnmapViewOfFile(view);
        m_changed = true;
        return true;
    }
    DWORD highAfter = 0;
    const DWORD lowAfter = GetFileSize(m_handle, &highAfter);
    if ((uint64_t(highAfter) << 32 | lowAfter) != size) {
        UnmapViewOfFile(view); // the file changed under the view
        return false;
    }
    m_viewKind = EView::kWhole;
    m_view = static_cast<const uint8_t*>(view);
    m_viewStart = 0;
    m_viewLength = size;
    m_viewSize = size;
    return true;
}

void CKFileDisk::Unmap() {
    m_viewWanted = false;
    if (m_viewKind == EView::kWhole) {
        UnmapViewOfFile(m_view);
    }
    FreePixels(m_window);
    m_window = nullptr;
    m_windowCapacity = 0;
    m_viewKind = EView::kNone;
    m_view = nullptr;
    m_viewStart = 0;
    m_viewLength = 0;
    m_viewSize = 0;
    m_position = 0;
}

uint64_t CKFileDisk::ReadAt(uint64_t position, uint8_t* to, uint64_t count, bool* failed) {
    LONG high = LONG(uint32_t(position >> 32));
    if (SetFilePointer(m_handle, LONG(uint32_t(position)), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS) {
        *failed = true;
        return 0;
    }
    constexpr uint64_t kPiece = uint64_t(1) << 30;
    uint64_t done = 0;
    while (done < count) {
        const DWORD piece = DWORD(std::min(count - done, kPiece));
        DWORD got = 0;
        const BOOL ok = ReadFile(m_handle, to + done, piece, &got, nullptr);
        done += got;
        // As Read through the system: nothing read is the end of the file;
        // a failure after some bytes is the end only when the system says so.
        if (!ok && got > 0 && GetLastError() != ERROR_HANDLE_EOF) {
            *failed = true;
            break;
        }
        if (!ok || got == 0) {
            break;
        }
    }
    return done;
}

bool CKFileDisk::Bring(uint64_t position, uint64_t wanted) {
    const uint64_t rest = position < m_viewSize ? m_viewSize - position : 0;
    const uint64_t needed = std::min(std::max<uint64_t>(wanted, 1), rest);
    const uint64_t viewEnd = m_viewStart + m_viewLength;
    if (needed == 0 || (position >= m_viewStart && position + needed <= viewEnd)) {
        return true;
    }
    const uint64_t length =
        std::min({std::max(wanted, m_windowBytes), rest, kLargestWindow, uint64_t(SIZE_MAX)});
    // The bytes from `position` that the window holds already stay when it
    // is large enough; a window that must grow is freed before the larger
    // one is made, so that the two are never held at once, and every byte is
    // read again.
    const bool inside = position >= m_viewStart && position < viewEnd;
    uint64_t kept = inside ? viewEnd - position : 0;
    if (m_windowCapacity < length) {
        FreePixels(m_window);
        m_window = nullptr;
        m_windowCapacity = 0;
        m_view = nullptr;
        m_viewStart = position;
        m_viewLength = 0;
        m_window = static_cast<uint8_t*>(AllocatePixels(size_t(length)));
        if (!m_window) {
            return false;
        }
        m_windowCapacity = length;
        kept = 0;
    } else if (kept > 0) {
        std::memmove(m_window, m_view + (position - m_viewStart), size_t(kept));
    }
    m_view = m_window;
    m_viewStart = position;
    m_viewLength = kept;
    bool failed = false;
    m_viewLength += ReadAt(position + kept, m_window + kept, length - kept, &failed);
    return !failed;
}

// A read while the file is in view. Bytes the window does not hold are
// brought into it, or, for a read larger than a window, read straight
// through the system.
uint32_t CKFileDisk::ReadViewed(uint8_t* to, uint32_t count) {
    const uint64_t left = m_position < m_viewSize ? m_viewSize - m_position : 0;
    const uint64_t wanted = std::min<uint64_t>(count, left);
    uint64_t got = 0;
    while (got < wanted) {
        const uint64_t at = m_position + got;
        if (at >= m_viewStart && at < m_viewStart + m_viewLength) {
            const uint64_t piece = std::min(wanted - got, m_viewStart + m_viewLength - at);
            std::memcpy(to + got, m_view + (at - m_viewStart), size_t(piece));
            got += piece;
            continue;
        }
        if (m_viewKind == EView::kWhole) {
            break; // a whole view holds every byte up to its size
        }
        if (wanted - got < m_windowBytes && Bring(at, wanted - got) && at >= m_viewStart &&
            at < m_viewStart + m_viewLength) {
            continue;
        }
        bool failed = false;
        got += ReadAt(at, to + got, wanted - got, &failed);
        if (failed) {
            m_position += got;
            RaiseError(ERR_READ);
        }
        break;
    }
    m_position += got;
    return static_cast<uint32_t>(got);
}

void CKFileDisk::Write(const void* buffer, uint32_t count) {
    if ((m_mode != 2 && m_mode != 3) || m_handle == INVALID_HANDLE_VALUE || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    DWORD written = 0;
    if (!WriteFile(m_handle, buffer, count, &written, nullptr) || written != count) {
        RaiseError(ERR_WRITE);
    }
}

void CKFileDisk::Flush() {
    if ((m_mode != 2 && m_mode != 3) || m_handle == INVALID_HANDLE_VALUE) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    if (!FlushFileBuffers(m_handle)) {
        RaiseError(ERR_WRITE);
    }
}

uint32_t CKFileDisk::Read(void* buffer, uint32_t count, uint8_t exact) {
    if ((m_mode != 1 && m_mode != 2) || m_handle == INVALID_HANDLE_VALUE || !buffer) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    if (m_changed) {
        RaiseError(ERR_READ);
    }
    if (m_viewKind != EView::kNone) {
        const uint32_t got = ReadViewed(static_cast<uint8_t*>(buffer), count);
        if (exact && got < count) {
            RaiseError(ERR_READ);
        }
        return got;
    }
    DWORD got = 0;
    BOOL ok = ReadFile(m_handle, buffer, count, &got, nullptr);
    // Nothing read although bytes were asked for is the end of the file,
    // whatever the call reported. A failure after some bytes (or with none
    // asked for) is the end of the file only when the system says so.
    if (!ok && !(got == 0 && count > 0) && GetLastError() != ERROR_HANDLE_EOF) {
        RaiseError(ERR_READ);
    }
    if (exact && got < count) {
        RaiseError(ERR_READ);
    }
    return got;
}

void CKFileDisk::Close() {
    Unmap();
    m_changed = false;
    m_stampKnown = false;
    if (m_handle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    m_mode = 0;
}

void CKFileDisk::Delete() {
    if (m_path[0] == '\0') {
        RaiseError(ERR_BAD_PARAMETER);
    }
    Close();
    if (!DeleteFileA(m_path)) {
        RaiseError(ERR_DELETE);
    }
}

uint32_t CKFileDisk::GetSize() {
    if (!IsOpen()) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    if (m_viewKind != EView::kNone) {
        return static_cast<uint32_t>(m_viewSize); // the low 32 bits, as the system answers
    }
    DWORD size = GetFileSize(m_handle, nullptr);
    if (size == INVALID_FILE_SIZE) {
        RaiseError(ERR_SEEK);
    }
    return size;
}

uint32_t CKFileDisk::Seek(int32_t distance, int32_t origin) {
    if (!IsOpen()) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    if (origin < 0 || origin > 2) {
        RaiseError(ERR_SEEK);
    }
    if (m_viewKind != EView::kNone) {
        const uint64_t bases[3] = {0, m_position, m_viewSize};
        const int64_t target = int64_t(bases[origin]) + distance;
        if (target < 0 || target > kLastPosition) {
            RaiseError(ERR_SEEK); // the position stays, as the system leaves it
        }
        m_position = uint64_t(target);
        return static_cast<uint32_t>(m_position);
    }
    DWORD position = SetFilePointer(m_handle, distance, nullptr, static_cast<DWORD>(origin));
    if (position == INVALID_SET_FILE_POINTER) {
        RaiseError(ERR_SEEK);
    }
    return position;
}

const uint8_t* CKFileDisk::InView(uint32_t* available, uint64_t wanted) {
    *available = 0;
    if (m_viewWanted && IsOpen()) {
        MapForReading();
    }
    if (m_viewKind == EView::kNone || !IsOpen()) {
        return nullptr;
    }
    if (m_viewKind == EView::kWindow && !Bring(m_position, wanted)) {
        return nullptr;
    }
    const uint64_t viewEnd = m_viewStart + m_viewLength;
    if (m_position >= m_viewStart && m_position < viewEnd) {
        *available = static_cast<uint32_t>(std::min<uint64_t>(viewEnd - m_position, UINT32_MAX));
        return m_view + (m_position - m_viewStart);
    }
    return m_position >= m_viewSize && m_view ? m_view + m_viewLength : nullptr;
}
