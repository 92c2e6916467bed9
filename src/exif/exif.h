// The EXIF parser: turns the EXIF field of an extended-data block into a
// tree of fixed-layout records for the host, and releases such a tree.
#pragma once

#include "platform/error_codes.h"
#include "platform/kelvor_error.h"
#include "platform/kelvor_memory.h"

// Parses the field data held by `field` (the "Exif\0\0" preamble, a TIFF
// header and its directories). On return `output` holds the head image
// record, or is unchanged when nothing was parsed.
CErrorAutoThrow ParseExif(const KmmAccessor& field, KmmAccessor& output);

// Frees the tree whose head record's handle `*handle` is, and sets the
// handle to 0. A handle of 0 does nothing. Always answers 0.
KelvorErrorCode ReleaseExif(HGLOBAL* handle);
