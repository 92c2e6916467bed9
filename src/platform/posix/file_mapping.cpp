// Read-only file mappings for the portable build, over mmap. A mapping
// handle is a descriptor of its own (a duplicate of the file's), so that
// CloseHandle closes it like any other handle; each view's length is kept
// for munmap in a fixed table (no allocation: a full table refuses the
// view, and the file is then read through the system).
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32.h"

namespace {

int Descriptor(HANDLE file) {
    return static_cast<int>(reinterpret_cast<intptr_t>(file));
}

constexpr size_t kViews = 64; // views alive at once

struct SView {
    const void* address;
    size_t length;
};

struct SViews {
    std::mutex lock;
    SView views[kViews];
};

// Constant-initialised, so that no use comes before it exists.
SViews g_views;

SViews& Views() {
    return g_views;
}

} // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name) {
    if (file == INVALID_HANDLE_VALUE || Descriptor(file) < 0 || protect != PAGE_READONLY ||
        sizeHigh != 0 || sizeLow != 0 || name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat info;
    if (::fstat(Descriptor(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER); // only files with bytes map
        return nullptr;
    }
    const int copy = ::fcntl(Descriptor(file), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(copy));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                     SIZE_T bytes) {
    struct stat info;
    if (!mapping || mapping == INVALID_HANDLE_VALUE || access != FILE_MAP_READ || offsetHigh != 0 ||
        offsetLow != 0 || bytes != 0 || ::fstat(Descriptor(mapping), &info) != 0 ||
        info.st_size <= 0 || uint64_t(info.st_size) > SIZE_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t length = size_t(info.st_size);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, Descriptor(mapping), 0);
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The readers go through the file from front to back: read ahead as
    // they go (not the whole file at once: a request for the file's
    // description reads its first blocks only).
    ::madvise(view, length, MADV_SEQUENTIAL);
    SViews& views = Views();
    std::lock_guard<std::mutex> guard(views.lock);
    for (SView& slot : views.views) {
        if (!slot.address) {
            slot = SView{view, length};
            return view;
        }
    }
    ::munmap(view, length);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

BOOL UnmapViewOfFile(const void* view) {
    size_t length = 0;
    {
        SViews& views = Views();
        std::lock_guard<std::mutex> guard(views.lock);
        SView* found = nullptr;
        for (SView& slot : views.views) {
            if (view && slot.address == view) {
                found = &slot;
            }
        }
        if (!found) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = found->length;
        *found = SView{nullptr, 0};
    }
    return ::munmap(const_cast<void*>(view), length) == 0 ? TRUE : FALSE;
}
