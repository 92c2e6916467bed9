// BMP files: the DIB as it stands behind a 14-byte file header.
#pragma once

#include <cstdio>
#include <string>

#include "tools/qvx/library.h"

// Writes "BM", the file size, two reserved zero words and the offset of
// the pixels, then the DIB's header, colour table and rows. False with the
// reason when the file cannot be written or would pass 4 GiB.
bool WriteBmp(const SDibView& image, std::FILE* file, std::string* problem);
