#include "io/disk_file.h"

#include <cstring>

#include "platform/file_type.h"
#include "platform/kelvor_error.h"

CKFileDisk::CKFileDisk(const char* path) : m_path{}, m_handle(INVALID_HANDLE_VALUE), m_mode(0) {
    if (!path || lstrlenA(path) > kMaxPath) {
        RaiseError(ERR_BAD_PARAMETER);
    }
    std::strcpy(m_path, path);
}

CKFileDisk::~CKFileDisk() {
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
    DWORD position = SetFilePointer(m_handle, distance, nullptr, static_cast<DWORD>(origin));
    if (position == INVALID_SET_FILE_POINTER) {
        RaiseError(ERR_SEEK);
    }
    return position;
}
