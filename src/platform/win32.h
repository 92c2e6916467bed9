// The Win32 surface the library is written against: global memory, files,
// debug output, sleep, string length and rectangles.
//
// On Windows this is the system's own <windows.h>. Elsewhere the same names
// are provided by src/platform/posix, so every other source file calls one
// interface on both builds. No source outside src/platform calls the
// operating system directly.
#pragma once

#include "gwqvx/dib.hpp"  // HandleValue, HandleFromValue
#include "gwqvx/gwqvx.h" // HGLOBAL and the global-memory functions

#if !defined(_WIN32)

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef size_t SIZE_T;
typedef void* HANDLE;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

#define INVALID_HANDLE_VALUE     (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE        0xFFFFFFFFu

#define GENERIC_READ          0x80000000u
#define GENERIC_WRITE         0x40000000u
#define FILE_SHARE_READ       0x00000001u
#define CREATE_NEW            1u
#define CREATE_ALWAYS         2u
#define OPEN_EXISTING         3u
#define OPEN_ALWAYS           4u
#define TRUNCATE_EXISTING     5u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_BEGIN            0u
#define FILE_CURRENT          1u
#define FILE_END              2u

#define ERROR_SUCCESS           0u
#define ERROR_FILE_NOT_FOUND    2u
#define ERROR_PATH_NOT_FOUND    3u
#define ERROR_ACCESS_DENIED     5u
#define ERROR_INVALID_HANDLE    6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_WRITE_FAULT       29u
#define ERROR_READ_FAULT        30u
#define ERROR_HANDLE_EOF        38u
#define ERROR_FILE_EXISTS       80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_NEGATIVE_SEEK     131u

// Files. The three open modes of the disk file are supported: read-only
// (GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), read and write
// (GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS) and write (GENERIC_WRITE,
// CREATE_ALWAYS). Sharing modes are accepted and not enforced. A directory
// cannot be opened.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD attributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);
BOOL FlushFileBuffers(HANDLE file);
// Moves by a signed 32-bit distance when `high` is null; answers the new
// position's low 32 bits, or INVALID_SET_FILE_POINTER on failure.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD origin);
DWORD GetFileSize(HANDLE file, DWORD* high);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(const char* name);
DWORD GetLastError();
void SetLastError(DWORD code);

// Read-only file mappings: a mapping of a file open for reading, a view of
// the whole file from its start (offsets and sizes other than 0 are not
// supported), and its release. The mapping is closed with CloseHandle; the
// view stays valid until UnmapViewOfFile even when the mapping and the file
// are closed first. A file of no bytes cannot be mapped.
#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(const void* view);

// Debug output: silent, as on Windows without a debugger attached.
void OutputDebugStringA(const char* text);

void Sleep(DWORD milliseconds);
int lstrlenA(const char* text);

// Rectangles are right- and bottom-exclusive; arithmetic wraps as on the
// 32-bit platform instead of overflowing.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL SetRectEmpty(RECT* rect);

#endif // !_WIN32

// A global-memory handle as the 32-bit value records store, and back.
using gwqvx::HandleFromValue;
using gwqvx::HandleValue;
