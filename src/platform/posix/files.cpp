// Files for the portable build, over POSIX descriptors. A HANDLE holds the
// descriptor; INVALID_HANDLE_VALUE is -1.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_type.h"
#include "platform/win32.h"

namespace {

// One code per thread, so a failure on one thread does not overwrite another's. Reads, writes,
// flushes, closes and deletions leave it as it was when they succeed, so it means something only
// after a failed call.
thread_local DWORD t_lastError = ERROR_SUCCESS;

int Descriptor(HANDLE file) {
    return static_cast<int>(reinterpret_cast<intptr_t>(file));
}

HANDLE FromDescriptor(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

// An errno value without a case of its own, such as EIO, comes out as ERROR_READ_FAULT.
DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_READ_FAULT;
    }
}

bool Invalid(HANDLE file) {
    return file == INVALID_HANDLE_VALUE || Descriptor(file) < 0;
}

} // namespace

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD code) {
    t_lastError = code;
}

// Share mode, security attributes, file attributes and template are ignored. Access and creation
// mode are both checked before the open, so a bad argument cannot create or empty a file.
HANDLE CreateFileA(const char* name, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking, so that a FIFO without a writer (or a device) cannot
    // hold the open; the disk file then refuses what is not a regular file.
    // The flag changes nothing for the reads and writes of a regular file.
    int flags = O_CLOEXEC | O_NONBLOCK;
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & GENERIC_WRITE) != 0;
    // The access modes are values and not bits to combine: on Linux O_RDONLY is 0, O_WRONLY 1 and
    // O_RDWR 2, so asking for both needs its own case.
    if (reads && writes) {
        flags |= O_RDWR;
    } else if (writes) {
        flags |= O_WRONLY;
    } else if (reads) {
        flags |= O_RDONLY;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // With O_EXCL an existing file fails with EEXIST, answered as ERROR_FILE_EXISTS. OPEN_ALWAYS
    // keeps the contents of an existing file where CREATE_ALWAYS empties it. The modes without
    // O_CREAT fail on a missing file with ERROR_FILE_NOT_FOUND.
    switch (creation) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int fd;
    do {
        fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    // POSIX lets a directory be opened for reading, so it is refused here, with the same code that
    // EISDIR gives when one is opened for writing.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return FromDescriptor(fd);
}

// Needed because CreateFileA refuses only directories and lets FIFOs and devices through. Leaves
// the last error alone.
bool IsRegularFile(HANDLE file) {
    struct stat info;
    return !Invalid(file) && ::fstat(Descriptor(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileStampOf(HANDLE file, SFileStamp* stamp) {
    struct stat info;
    if (Invalid(file) || ::fstat(Descriptor(file), &info) != 0) {
        return false;
    }
    // The change time moves with every write and truncation.
    stamp->size = uint64_t(info.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. When the function
    // answers false, the stamp is left untouched.
    stamp->changed = uint64_t(info.st_ctim.tv_sec) * 1000000000u + uint64_t(info.st_ctim.tv_nsec);
    return true;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void*) {
    if (read) {
        *read = 0;
    }
    if (Invalid(file) || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD total = 0;
    // One read may bring less than asked, so the loop goes on until the count is met or the file
    // ends. With 100 bytes asked and 60 left, the reads give 60 and then 0, and the call succeeds
    // with 60.
    while (total < count) {
        ssize_t got = ::read(Descriptor(file), static_cast<char*>(buffer) + total, count - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes read before the failure are still reported, and the file position has moved
            // past them.
            SetLastError(ErrorFromErrno(errno));
            if (read) {
                *read = total;
            }
            return FALSE;
        }
        if (got == 0) {
            break; // end of file: a short read that succeeds
        }
        total += static_cast<DWORD>(got);
    }
    if (read) {
        *read = total;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void*) {
    if (written) {
        *written = 0;
    }
    if (Invalid(file) || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD total = 0;
    while (total < count) {
        ssize_t put =
            ::write(Descriptor(file), static_cast<const char*>(buffer) + total, count - total);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // ENOSPC has no case in ErrorFromErrno and would come out as a read fault. If the disk
            // fills after 60 of 100 bytes, the call fails and reports 60 written.
            SetLastError(errno == ENOSPC ? ERROR_WRITE_FAULT : ErrorFromErrno(errno));
            if (written) {
                *written = total;
            }
            return FALSE;
        }
        total += static_cast<DWORD>(put);
    }
    if (written) {
        *written = total;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    if (Invalid(file)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // fsync answers EINVAL for a descriptor that cannot be synchronised, such as a pipe; that
    // counts as success.
    if (::fsync(Descriptor(file)) != 0 && errno != EINVAL) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD origin) {
    if (Invalid(file)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int whence;
    switch (origin) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is signed, so -4 moves back four bytes. With one, the two
    // halves form a 64-bit number: high 1 and low 0 move by 4 GiB, high -1 and low -4 by -4. The
    // cast through uint32_t keeps the low half's sign from spreading into the high half.
    int64_t move = distance;
    if (high) {
        move = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                    static_cast<uint32_t>(distance));
    }
    off_t position = ::lseek(Descriptor(file), static_cast<off_t>(move), whence);
    if (position < 0) {
        // The origin was checked above, so EINVAL here points to a target before the start of the
        // file.
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (high) {
        *high = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    } else if (static_cast<uint64_t>(position) >= INVALID_SET_FILE_POINTER) {
        // Without a high part the new position must fit 32 bits.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part the low half may equal INVALID_SET_FILE_POINTER, as at position
    // 0x1FFFFFFFF. Only the cleared error code then tells the caller that the seek succeeded.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<uint64_t>(position));
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
    struct stat info;
    if (Invalid(file) || ::fstat(Descriptor(file), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    // A 5 GiB file, 0x140000000 bytes, gives high 1 and low 0x40000000; a caller that passes no
    // high part sees only the low half.
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (high) {
        *high = static_cast<DWORD>(size >> 32);
    }
    // Cleared because a size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL CloseHandle(HANDLE object) {
    if (Invalid(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An interrupted close counts as done: Linux has released the descriptor by then, and closing
    // it again could hit a file another thread has just opened under the same number.
    if (::close(Descriptor(object)) != 0 && errno != EINTR) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Removes the name only: under POSIX, handles still open on the file go on working until they are
// closed.
BOOL DeleteFileA(const char* name) {
    if (!name || ::unlink(name) != 0) {
        // errno is consulted only when unlink ran; a null name never reaches it.
        SetLastError(name ? ErrorFromErrno(errno) : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
