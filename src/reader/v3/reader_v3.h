// The reader of files of major version 3 and lower.
#pragma once

#include "platform/error_codes.h"
#include "reader/reader.h"

// Reads the file of `state` from its start; the file must be closed. Answers
// 0 or an error code; never throws. The file is closed on return.
KelvorErrorCode ReadQvxFileV3(SReaderState* state);
