// The parsed-EXIF tree as JSON, read the way a host reads it: every block
// through GlobalLock, never past GlobalSize, with the public record layouts
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "tools/qvx/json_writer.h"

// The tags' names: the EXIF standard's, or those exiftool shows
// (ModifyDate, ISO, ExposureCompensation, ExifIFD...).
enum class EExifNames { kStandard, kExiftool };

// The tree whose head record's handle is `head` as a JSON object: the image
// directories as "IFD0", "IFD1", ..., each with its tags by their standard
// names and its sub-directories as nested objects ("Exif", "GPS", "Interop",
// "MakerNote"). Numbers are numbers, rationals [numerator, denominator],
// texts strings (up to their first zero byte), versions ("0232") and
// user comments of ASCII text as text, other bytes lowercase hex,
// the thumbnail its byte count. Absent tags are left out; a block that is
// missing or too small for its record is written as null. A head of 0 gives
// an empty object.
std::string ExifTreeToJson(HGLOBAL head, EExifNames names = EExifNames::kStandard);

// A tag by its name and its value as JSON text.
struct SJsonTag {
    std::string name;
    std::string json;
};

// The same members ("IFD0": ..., "IFD1": ...) into the object that `json`
// has open, with `extra` tags added to the first EXIF directory (when the
// tree has one).
void WriteExifMembers(CJsonWriter& json, HGLOBAL head, EExifNames names,
                      const std::vector<SJsonTag>& extra = {});

// The bytes of the first thumbnail the tree's image directories hold (the
// JPEG of IFD1, normally); empty when there is none.
std::vector<uint8_t> ExifThumbnail(HGLOBAL head);
