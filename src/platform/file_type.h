// Whether an open file is a regular file on disk. The disk file refuses
// anything else (a pipe, a device, a directory), so that no read can wait
// for a writer.
#pragma once

#include <cstdint>

#include "platform/win32.h"

bool IsRegularFile(HANDLE file);

// What tells whether an open file changed: its size and the time of its
// last change (of its data or, where the system keeps it, of its
// attributes too), in the system's own units.
struct SFileStamp {
    uint64_t size = 0;
    uint64_t changed = 0;

    bool operator==(const SFileStamp& other) const {
        return size == other.size && changed == other.changed;
    }
    bool operator!=(const SFileStamp& other) const { return !(*this == other); }
};

// The stamp of an open file; false when the system cannot tell.
bool FileStampOf(HANDLE file, SFileStamp* stamp);
