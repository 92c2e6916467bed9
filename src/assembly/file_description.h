// What one decode request learns about its file: filled by the read
// conduit, read by the exports after the run.
#pragma once

#include "conduit/records.h"

#pragma pack(push, 1)
struct SFileDescription {
    SImageAttributes attributes;
    SFormatInfo formatInfo;
    SExtendedInfo extendedInfo;
    SCreatorInfo creatorInfo;
    uint32_t zero1;
    HGLOBAL exif; // parsed EXIF data, kept only when a file-information request asked for it
};
static_assert(sizeof(SFileDescription) == 3616, "SFileDescription layout");
#pragma pack(pop)
