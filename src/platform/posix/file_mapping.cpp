// Read-only file mappings for the portable build. A mapping handle is a
// descriptor of its own (a duplicate of the file's), so that CloseHandle
// closes it like any other handle. A view is a private copy of the file in
// memory of its own, read with a few large reads, not a map of the file itself:
// here nothing stops another process from truncating a file while it is
// read, and a mapped page past the new end would kill the process with
// SIGBUS where a read simply comes up short. Each view's length is kept for
// munmap in a fixed table (no allocation: a full table refuses the view,
// and the file is then read through the system). A large copy is a block of
// the large-block allocator: let go, its pages serve the next large block
// or pixel buffer.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/large_blocks.h"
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

// Reads `length` bytes from the start of the file into `to`, in pieces of
// at most 64 MiB; false when the file ends early or a read fails.
bool CopyFile(int descriptor, uint8_t* to, size_t length) {
    constexpr size_t kPiece = size_t(64) << 20;
    size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(descriptor, to + done, std::min(kPiece, length - done), off_t(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += size_t(got);
    }
    return true;
}

// Memory for a copy of `*length` bytes; `*length` becomes the length
// mapped. A large copy gets huge pages: fewer faults as it is read. Its
// bytes are undefined; the copy writes them all up to the file's end, and
// those after it are zeroed, as in a fresh mapping.
void* MapCopy(size_t* length) {
    if (*length >= 2 * kHugePage) {
        const size_t bytes = *length;
        *length = LargeBlockLength(bytes);
        auto* view = static_cast<uint8_t*>(TakeLargeBlock(bytes, false));
        if (view) {
            std::memset(view + bytes, 0, *length - bytes);
        }
        return view;
    }
    void* view =
        ::mmap(nullptr, *length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return view == MAP_FAILED ? nullptr : view;
}

// Lets go of a copy of MapCopy that is `length` bytes long: a large one,
// made writable again, is kept for the next large block.
void UnmapCopy(void* view, size_t length) {
    if (length >= 2 * kHugePage && ::mprotect(view, length, PROT_READ | PROT_WRITE) == 0) {
        KeepOrUnmapLargeBlock(view, length);
    } else {
        ::munmap(view, length);
    }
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
        offsetLow != 0 || ::fstat(Descriptor(mapping), &info) != 0 || info.st_size <= 0 ||
        uint64_t(info.st_size) > SIZE_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The first `bytes` bytes (0: the whole file). A file shorter than
    // that, now or while it is copied, gives no view.
    if (bytes > size_t(info.st_size)) {
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    }
    const size_t length = bytes != 0 ? bytes : size_t(info.st_size);
    size_t mapped = length;
    void* view = MapCopy(&mapped);
    if (!view) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!CopyFile(Descriptor(mapping), static_cast<uint8_t*>(view), length)) {
        UnmapCopy(view, mapped); // shorter than it said, or unreadable
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    }
    ::mprotect(view, mapped, PROT_READ);
    SViews& views = Views();
    std::lock_guard<std::mutex> guard(views.lock);
    for (SView& slot : views.views) {
        if (!slot.address) {
            slot = SView{view, mapped};
            return view;
        }
    }
    UnmapCopy(view, mapped);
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
    UnmapCopy(const_cast<void*>(view), length);
    return TRUE;
}
