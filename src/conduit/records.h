// The records that pass between the format reader and its receiver. Each is
// packed (fields follow one another with no gaps), zeroed by its producer and
// begins with its own size. Bitmaps travel as global-memory handles; a zero
// handle means the item is not there.
//
// Fields of packed records may sit at any address: copy a field out before
// taking its address, and use SRect (not RECT) inside records.
#pragma once

#include <cstdint>

#include "platform/win32.h"

#pragma pack(push, 1)

// A rectangle inside a record: left, top, right, bottom, right and bottom
// exclusive.
struct SRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(SRect) == 16, "SRect layout");

// The general image attributes, the first item of every file.
struct SImageAttributes {
    uint32_t size; // 61
    int32_t height;
    int32_t width;
    double resolution;       // pixels per unit
    uint32_t resolutionUnit; // 1 pixels per inch, 2 pixels per centimetre
    uint16_t bitDepth;
    uint16_t bitDepth2; // the same value; file-information requests report this one
    uint16_t planes;
    uint16_t planes2;
    uint8_t greyscale; // 0 or 1
    uint16_t zero1;
    uint32_t colours;
    uint32_t imageBytes; // total image size as the file states it
    uint32_t fileBytes;  // size of the file
    uint16_t zero2;
    uint32_t layerCount;
    uint32_t activeLayer;
    uint32_t contentsFlags;
};
static_assert(sizeof(SImageAttributes) == 61, "SImageAttributes layout");

// File-format information, delivered after the last block.
struct SFormatInfo {
    uint32_t size;    // 640
    uint32_t options; // set by the receiver's owner, never by the reader
    uint32_t zero1;
    uint32_t compression; // 1 uncompressed, 7 run-length, 8 deflate
    uint8_t zero2[36];
    uint32_t formatValue;
    uint8_t zero3[29];
    uint16_t block11Short;    // block 11's 16-bit value
    uint8_t block11Data[513]; // block 11's data bytes (version 3 only)
    uint32_t block11Longs[6]; // block 11's six 32-bit values
    uint16_t majorVersion;
    uint8_t zero4[14];
};
static_assert(sizeof(SFormatInfo) == 640, "SFormatInfo layout");

// Summary of the extended-data block.
struct SExtendedInfo {
    uint32_t size;       // 7
    int16_t key0Value;   // -1 when the block has no key-0 field
    uint8_t exifPresent; // 1 when the block held an EXIF field
};
static_assert(sizeof(SExtendedInfo) == 7, "SExtendedInfo layout");

// The creator block's fields by key; texts as stored, ended by the zero fill.
struct SCreatorInfo {
    uint32_t size; // 2900
    char text0[256];
    uint32_t number1;
    uint32_t number2;
    char text3[256];
    char text4[256];
    char text5[2112];
    uint32_t number6;
    uint32_t number7;
};
static_assert(sizeof(SCreatorInfo) == 2900, "SCreatorInfo layout");

// The colour palette: entries of 4 bytes (blue, green, red, reserved) in a
// block of their own, which passes to the receiver on delivery.
struct SPaletteInfo {
    uint32_t size; // 12
    HGLOBAL entries;
    uint32_t count;
};
static_assert(sizeof(SPaletteInfo) == 12, "SPaletteInfo layout");

// One blend-range pair: the layer's own (source) range and the underlying
// (destination) range, four bounds 0..255 each.
struct SBlendRangePair {
    uint8_t source[4];
    uint8_t destination[4];
};
static_assert(sizeof(SBlendRangePair) == 8, "SBlendRangePair layout");

// Layer types.
constexpr uint32_t kLayerRaster0 = 0;
constexpr uint32_t kLayerRaster1 = 1;
constexpr uint32_t kLayerRaster2 = 2;
constexpr uint32_t kLayerVector = 3;
constexpr uint32_t kLayerAdjustment = 4;

// Layer flag bits.
constexpr uint8_t kLayerShown = 0x01;
constexpr uint8_t kLayerHasMaskRect = 0x02;

// SLayerInfo::storedBitmaps bits.
constexpr uint8_t kStoredImage = 0x01;
constexpr uint8_t kStoredTransparency = 0x02;
constexpr uint8_t kStoredMask = 0x04;

// One layer with its bitmaps.
struct SLayerInfo {
    uint32_t size;        // 1599
    char name[256];       // at most 255 bytes, zero-terminated
    uint32_t type;        // 0..2 raster, 3 vector, 4 adjustment
    HGLOBAL image;        // the layer's pixels, sized to the image rectangle
    HGLOBAL transparency; // plane of the same size, or 0
    SRect imageRect;      // canvas pixels
    SRect savedRect;      // canvas pixels
    uint8_t flags;        // kLayerShown, kLayerHasMaskRect, others as stored
    uint8_t transparencyProtected;
    uint8_t opacity;
    uint8_t blendMode;
    uint8_t linkGroup;
    HGLOBAL mask; // plane sized to the mask rectangle, or 0
    SRect maskRect;
    uint8_t maskLinked;
    uint8_t maskDisabled;
    uint8_t maskOutsideVisible;     // 1: visible outside the mask rectangle
    uint16_t blendRangeCount;       // as stored; 0 means the defaults are used
    SBlendRangePair blendRanges[5]; // grey, red, green, blue, a fifth channel
    // Left zero, except by a read of the layers' records only
    // (kReadLayerRecords): the bitmaps the layer's channels fill,
    // kStoredImage | kStoredTransparency | kStoredMask, which that read
    // does not make.
    uint8_t storedBitmaps;
    uint8_t zero1[4];
    HGLOBAL additional;      // left zero by the reader; released by a receiver when set
    uint32_t adjustmentType; // adjustment layer: 1..9; vector layer: shapes delivered
    uint8_t adjustment[1212];
};
static_assert(sizeof(SLayerInfo) == 1599, "SLayerInfo layout");

// One shape of a vector layer.
struct SShapeInfo {
    uint32_t type; // 1, or 2 to 4
    uint8_t flagBit1;
    uint8_t flagBit2;
    uint8_t flagBit0;
    uint32_t values[2];
    uint8_t payload[307];
};
static_assert(sizeof(SShapeInfo) == 322, "SShapeInfo layout");

// Where a shape payload keeps its entry count, entry block and
// do-not-release flag.
constexpr uint32_t kShapeType1PayloadSize = 94;
constexpr uint32_t kShapeType1EntryCount = 85;
constexpr uint32_t kShapeType1EntryBlock = 89;
constexpr uint32_t kShapeType1KeepEntries = 93;
constexpr uint32_t kShapeType1EntrySize = 296;
constexpr uint32_t kShapeOtherPayloadSize = 307;
constexpr uint32_t kShapeOtherEntryCount = 298;
constexpr uint32_t kShapeOtherEntryBlock = 302;
constexpr uint32_t kShapeOtherKeepEntries = 306;
constexpr uint32_t kShapeOtherEntrySize = 51;

struct SAlphaChannelInfo {
    uint32_t size;  // 281
    char name[256]; // at most 255 bytes, zero-terminated
    HGLOBAL plane;
    SRect rect;
    uint8_t zero1;
};
static_assert(sizeof(SAlphaChannelInfo) == 281, "SAlphaChannelInfo layout");

struct SSelectionInfo {
    uint32_t size; // 24
    HGLOBAL plane;
    SRect rect;
};
static_assert(sizeof(SSelectionInfo) == 24, "SSelectionInfo layout");

struct SBitmapPair {
    uint32_t size; // 12
    HGLOBAL image;
    HGLOBAL transparency;
};
static_assert(sizeof(SBitmapPair) == 12, "SBitmapPair layout");

struct SImageSize {
    uint32_t size; // 14
    int32_t width;
    int32_t height;
    uint16_t bitDepth;
};
static_assert(sizeof(SImageSize) == 14, "SImageSize layout");

#pragma pack(pop)

inline RECT ToRECT(const SRect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}
inline SRect ToSRect(const RECT& r) {
    return SRect{r.left, r.top, r.right, r.bottom};
}
