#include "io/disk_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/decode_path.h"
#include "platform/file_type.h"
#include "platform/kelvor_error.h"

namespace {

// The largest position a move may reach: SetFilePointer without a high
// part answers positions below its failure value only.
constexpr int64_t kLastPosition = int64_t(INVALID_SET_FILE_POINTER) - 1;

// The largest file mapped. A 32-bit process has 2 GiB of addresses for
// the file, the canvas and the layers together: larger files are read
// through the system there, so that the map never costs a decode its
// memory.
constexpr uint64_t kLargestMappedFile =
    sizeof(void*) < 8 ? uint64_t(256) << 20 : uint64_t(SIZE_MAX);

} // namespace

CKFileDisk::CKFileDisk(const char* path) : m_path{}, m_handle(INVALID_HANDLE_VALUE), m_mode(0) {
    if (!path || lstrlenA(path) > kMaxPath) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    std::strcpy(m_path, path);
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
    m_viewWanted = mode == 1 && FastDecodePath();
}

// Maps the whole file when it can be, keeping the system's position; a
// file that cannot be mapped (no bytes, not a plain file, no address space
// for it, a size that changed meanwhile) is read through the system as
// before.
void CKFileDisk::MapForReading() {
    m_viewWanted = false;
    DWORD high = 0;
    const DWORD low = GetFileSize(m_handle, &high);
    const uint64_t size = uint64_t(high) << 32 | low;
    if (low == INVALID_FILE_SIZE || size == 0 || size > kLargestMappedFile) {
        return;
    }
    LONG positionHigh = 0;
    const DWORD position = SetFilePointer(m_handle, 0, &positionHigh, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        return;
    }
    HANDLE mapping = CreateFileMappingA(m_handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        return;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping); // the view keeps what it needs
    if (!view) {
        return;
    }
    DWORD highAfter = 0;
    const DWORD lowAfter = GetFileSize(m_handle, &highAfter);
    if (lowAfter != low || highAfter != high) {
        UnmapViewOfFile(view); // the file changed under the view
        return;
    }
    m_view = static_cast<const uint8_t*>(view);
    m_viewSize = size;
    m_position = uint64_t(uint32_t(positionHigh)) << 32 | position;
}

void CKFileDisk::Unmap() {
    m_viewWanted = false;
    if (m_view) {
        UnmapViewOfFile(m_view);
        m_view = nullptr;
        m_viewSize = 0;
        m_position = 0;
    }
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
    if (m_view) {
        const uint64_t left = m_position < m_viewSize ? m_viewSize - m_position : 0;
        const uint32_t got = static_cast<uint32_t>(std::min<uint64_t>(count, left));
        if (got > 0) {
            std::memcpy(buffer, m_view + m_position, got);
        }
        m_position += got;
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
    if (m_view) {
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
    if (m_view) {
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

const uint8_t* CKFileDisk::InView(uint32_t* available) {
    *available = 0;
    if (m_viewWanted && IsOpen()) {
        MapForReading();
    }
    if (!m_view || !IsOpen()) {
        return nullptr;
    }
    if (m_position < m_viewSize) {
        *available = static_cast<uint32_t>(std::min<uint64_t>(m_viewSize - m_position, UINT32_MAX));
        return m_view + m_position;
    }
    return m_view + m_viewSize;
}
