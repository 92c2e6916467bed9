// Whether an open file is a regular file on disk. The disk file refuses
// anything else (a pipe, a device, a directory), so that no read can wait
// for a writer.
#pragma once

#include "platform/win32.h"

bool IsRegularFile(HANDLE file);
