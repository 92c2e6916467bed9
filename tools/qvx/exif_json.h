// The parsed-EXIF tree as JSON, read the way a host reads it: every block
// through GlobalLock, never past GlobalSize, with the public record layouts
// only.
#pragma once

#include <string>

#include "gwqvx/gwqvx.h"

// The tree whose head record's handle is `head` as a JSON object: the image
// directories as "IFD0", "IFD1", ..., each with its tags by their standard
// names and its sub-directories as nested objects ("Exif", "GPS", "Interop",
// "MakerNote"). Numbers are numbers, rationals [numerator, denominator],
// texts strings (up to their first zero byte), other bytes lowercase hex,
// the thumbnail its byte count. Absent tags are left out; a block that is
// missing or too small for its record is written as null. A head of 0 gives
// an empty object.
std::string ExifTreeToJson(HGLOBAL head);
