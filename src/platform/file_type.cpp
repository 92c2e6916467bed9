// The Windows side; the portable build's is with its files in posix/.
#include "platform/file_type.h"

#if defined(_WIN32)

bool IsRegularFile(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}

#endif
