// For tests and benchmarks: the decode path every later decode of a file
// opened through the C interface takes (a new file takes the process's
// default, DefaultDecodePath).
#pragma once

#include "gwqvx/api.h"
#include "platform/decode_path.h"

void SetFileDecodePath(gwqvx_file& file, EDecodePath path);
