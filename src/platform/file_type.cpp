// The Windows side; the portable build's is with its files in posix/.
#include "platform/file_type.h"

#if defined(_WIN32)

bool IsRegularFile(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}

bool FileStampOf(HANDLE file, SFileStamp* stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
        return false;
    }
    stamp->size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    stamp->changed =
        uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
    return true;
}

#endif
