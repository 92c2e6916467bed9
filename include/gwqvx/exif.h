/* gwqvx: the parsed-EXIF tree that GetQVXFileInfo hands out.
 *
 * The tree is made of global-memory blocks, one fixed-layout record per EXIF
 * directory. Every record is packed: fields follow one another with no gaps,
 * numbers are 32-bit unless a field says 16-bit, and every value is already
 * in the machine's (little-endian) byte order.
 *
 * A field typed as a handle (successor, list, block) holds the 32-bit
 * global-memory handle of another block, 0 when absent. Read a block with
 * GlobalLock and never past GlobalSize.
 *
 * - SExifImage is the head: the record of the first image directory (IFD0).
 *   Its `next` holds the record of the following image directory (IFD1,
 *   normally the thumbnail's), its `photo` and `gps` the records of the EXIF
 *   and GPS directories.
 * - A list is a record whose `next` field chains further records of the same
 *   kind; 0 ends it.
 * - A fixed slot is a present flag (1 when the tag was read) followed by room
 *   for a fixed number of values; values beyond those read stay zero. Texts
 *   in fixed slots hold the bytes as stored, terminator included when there
 *   was room.
 * - SExifValue is a present flag, a block with the values and the number of
 *   values in it.
 *
 * The tree belongs to whoever holds the head's handle. Free it with
 * ReleaseQVXExifData, which frees every block of it.
 */
#ifndef GWQVX_EXIF_H
#define GWQVX_EXIF_H

#include <stdint.h>

#include "gwqvx/gwqvx.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* Values in a block of their own: bytes for texts and undefined data, else
 * 16- or 32-bit numbers as the field says. */
typedef struct SExifValue {
    uint32_t present;
    uint32_t block; /* handle of the values */
    uint32_t count; /* number of values in the block */
} SExifValue;

/* A rational: numerator, then denominator. Signed rationals keep their bits. */
typedef struct SExifRational {
    uint32_t numerator;
    uint32_t denominator;
} SExifRational;

/* Fixed slots, named by what they hold and their capacity. */
typedef struct SExifBytes1 {
    uint32_t present;
    uint8_t value[1];
    uint8_t padding[3];
} SExifBytes1;
typedef struct SExifBytes2 {
    uint32_t present;
    uint8_t value[2];
    uint8_t padding[2];
} SExifBytes2;
typedef struct SExifBytes4 {
    uint32_t present;
    uint8_t value[4];
} SExifBytes4;
typedef struct SExifBytes11 {
    uint32_t present;
    uint8_t value[11];
    uint8_t padding[1];
} SExifBytes11;
typedef struct SExifBytes13 {
    uint32_t present;
    uint8_t value[13];
    uint8_t padding[3];
} SExifBytes13;
typedef struct SExifBytes20 {
    uint32_t present;
    uint8_t value[20];
} SExifBytes20;
typedef struct SExifBytes33 {
    uint32_t present;
    uint8_t value[33];
    uint8_t padding[3];
} SExifBytes33;
typedef struct SExifShorts1 {
    uint32_t present;
    uint16_t value[1];
    uint16_t padding;
} SExifShorts1;
typedef struct SExifShorts2 {
    uint32_t present;
    uint16_t value[2];
} SExifShorts2;
typedef struct SExifShorts3 {
    uint32_t present;
    uint16_t value[3];
    uint16_t padding;
} SExifShorts3;
typedef struct SExifLongs1 {
    uint32_t present;
    uint32_t value[1];
} SExifLongs1;
typedef struct SExifRationals1 {
    uint32_t present;
    SExifRational value[1];
} SExifRationals1;
typedef struct SExifRationals2 {
    uint32_t present;
    SExifRational value[2];
} SExifRationals2;
typedef struct SExifRationals3 {
    uint32_t present;
    SExifRational value[3];
} SExifRationals3;
typedef struct SExifRationals6 {
    uint32_t present;
    SExifRational value[6];
} SExifRationals6;

/* The thumbnail of an image directory. Once both JPEGInterchangeFormat and
 * JPEGInterchangeFormatLength were read, `block` holds the thumbnail's bytes
 * and `countOrOffset` their number; without a block it holds the offset the
 * file gave. */
typedef struct SExifThumbnail {
    uint32_t present;
    uint32_t block;
    uint32_t countOrOffset;
} SExifThumbnail;

/* One image directory (IFD0, IFD1, ...). */
typedef struct SExifImage {
    uint32_t next;  /* the next image directory's record */
    uint32_t photo; /* list of SExifPhoto */
    uint32_t gps;   /* list of SExifGps */
    SExifLongs1 imageWidth;
    SExifLongs1 imageLength;
    SExifShorts3 bitsPerSample;
    SExifShorts1 compression;
    SExifShorts1 photometricInterpretation;
    SExifShorts1 orientation;
    SExifShorts1 samplesPerPixel;
    SExifShorts1 planarConfiguration;
    SExifRationals1 xResolution;
    SExifRationals1 yResolution;
    SExifShorts1 resolutionUnit;
    SExifValue stripOffsets; /* 32-bit values */
    SExifLongs1 rowsPerStrip;
    SExifValue stripByteCounts; /* 32-bit values */
    SExifThumbnail thumbnail;
    SExifLongs1 thumbnailLength;
    SExifValue transferFunction; /* 16-bit values */
    SExifRationals2 whitePoint;
    SExifRationals6 primaryChromaticities;
    SExifRationals3 yCbCrCoefficients;
    SExifShorts2 yCbCrSubSampling;
    SExifShorts1 yCbCrPositioning;
    SExifRationals6 referenceBlackWhite;
    SExifBytes20 dateTime;
    SExifValue imageDescription; /* texts: bytes as stored */
    SExifValue make;
    SExifValue model;
    SExifValue software;
    SExifValue artist;
    SExifValue copyright;
    SExifValue tagFFFE;
} SExifImage;

/* One EXIF directory. */
typedef struct SExifPhoto {
    uint32_t next;
    uint32_t interop;   /* list of SExifInterop */
    uint32_t makerNote; /* one SExifMakerNote */
    SExifBytes4 exifVersion;
    SExifBytes4 flashpixVersion;
    SExifShorts1 colorSpace;
    SExifBytes4 componentsConfiguration;
    SExifRationals1 compressedBitsPerPixel;
    SExifLongs1 pixelXDimension;
    SExifLongs1 pixelYDimension;
    uint8_t reserved[12];
    SExifValue userComment; /* bytes */
    SExifBytes13 relatedSoundFile;
    SExifBytes20 dateTimeOriginal;
    SExifBytes20 dateTimeDigitized;
    SExifValue subSecTime; /* texts */
    SExifValue subSecTimeOriginal;
    SExifValue subSecTimeDigitized;
    SExifRationals1 exposureTime;
    SExifRationals1 fNumber;
    SExifShorts1 exposureProgram;
    SExifValue spectralSensitivity; /* text */
    SExifValue isoSpeedRatings;     /* 16-bit values */
    SExifValue oecf;                /* bytes */
    SExifRationals1 shutterSpeedValue;
    SExifRationals1 apertureValue;
    SExifRationals1 brightnessValue;
    SExifRationals1 exposureBiasValue;
    SExifRationals1 maxApertureValue;
    SExifRationals1 subjectDistance;
    SExifShorts1 meteringMode;
    SExifShorts1 lightSource;
    SExifShorts1 flash;
    SExifRationals1 focalLength;
    SExifValue subjectArea; /* 16-bit values */
    SExifRationals1 flashEnergy;
    SExifValue spatialFrequencyResponse; /* bytes */
    SExifRationals1 focalPlaneXResolution;
    SExifRationals1 focalPlaneYResolution;
    SExifShorts1 focalPlaneResolutionUnit;
    SExifShorts2 subjectLocation;
    SExifRationals1 exposureIndex;
    SExifShorts1 sensingMethod;
    SExifBytes1 fileSource;
    SExifBytes1 sceneType;
    SExifValue cfaPattern; /* bytes */
    SExifShorts1 customRendered;
    SExifShorts1 exposureMode;
    SExifShorts1 whiteBalance;
    SExifRationals1 digitalZoomRatio;
    SExifShorts1 focalLengthIn35mmFilm;
    SExifShorts1 sceneCaptureType;
    SExifShorts1 gainControl;
    SExifShorts1 contrast;
    SExifShorts1 saturation;
    SExifShorts1 sharpness;
    SExifValue deviceSettingDescription; /* bytes */
    SExifShorts1 subjectDistanceRange;
    SExifBytes33 imageUniqueID;
} SExifPhoto;

/* One GPS directory. */
typedef struct SExifGps {
    uint32_t next;
    SExifBytes4 versionID;
    SExifBytes2 latitudeRef;
    SExifRationals3 latitude;
    SExifBytes2 longitudeRef;
    SExifRationals3 longitude;
    SExifBytes1 altitudeRef;
    SExifRationals1 altitude;
    SExifRationals3 timeStamp;
    SExifValue satellites; /* text */
    SExifBytes2 status;
    SExifBytes2 measureMode;
    SExifRationals1 dop;
    SExifBytes2 speedRef;
    SExifRationals1 speed;
    SExifBytes2 trackRef;
    SExifRationals1 track;
    SExifBytes2 imgDirectionRef;
    SExifRationals1 imgDirection;
    SExifValue mapDatum; /* text */
    SExifBytes2 destLatitudeRef;
    SExifRationals3 destLatitude;
    SExifBytes2 destLongitudeRef;
    SExifRationals3 destLongitude;
    SExifBytes2 destBearingRef;
    SExifRationals1 destBearing;
    SExifBytes2 destDistanceRef;
    SExifRationals1 destDistance;
    SExifValue processingMethod; /* bytes */
    SExifValue areaInformation;  /* bytes */
    SExifBytes11 dateStamp;
    SExifShorts1 differential;
} SExifGps;

/* One interoperability directory. */
typedef struct SExifInterop {
    uint32_t next;
    SExifBytes4 interoperabilityIndex;
    SExifBytes4 interoperabilityVersion;
    SExifValue relatedImageFileFormat; /* text */
    SExifLongs1 relatedImageWidth;
    SExifLongs1 relatedImageLength;
} SExifInterop;

/* The maker note of an EXIF directory. When the maker note was stored as
 * undefined bytes, `tag1` reads present with value 0 and `data` holds all its
 * bytes; otherwise the record holds the tags of the maker note's directory.
 * There is no successor. */
typedef struct SExifMakerNote {
    SExifLongs1 tag1;
    SExifValue tag2;  /* bytes */
    uint32_t entries; /* block of `entryCount` SExifTagEntry (tag 1001) */
    uint16_t entryCount;
    uint16_t padding;
    SExifValue data; /* bytes (tag 1000) */
} SExifMakerNote;

/* One entry of a maker note's generic directory (tag 1001). */
typedef struct SExifTagEntry {
    uint32_t reserved;
    char name[32]; /* "UNDEFINED" */
    uint32_t tag;
    uint32_t block; /* the values: bytes (types 1, 2, 6, 7), 16-bit (3, 8),
                       32-bit (4, 9) or rational pairs (5, 10) */
    uint32_t size;  /* bytes in the block */
    uint32_t type;
    uint32_t count; /* number of values */
} SExifTagEntry;

#pragma pack(pop)

/* Frees the parsed-EXIF tree whose head's handle `*exif` is, every block of
 * it, and sets `*exif` to 0. A handle of 0 does nothing. Answers 0, or 1 when
 * `exif` is null. */
GWQVX_API int32_t ReleaseQVXExifData(HGLOBAL* exif);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>

static_assert(sizeof(SExifValue) == 12, "SExifValue layout");
static_assert(sizeof(SExifBytes33) == 40 && sizeof(SExifBytes11) == 16, "fixed slot layout");
static_assert(sizeof(SExifImage) == 452, "SExifImage layout");
static_assert(offsetof(SExifImage, orientation) == 56 &&
                  offsetof(SExifImage, stripOffsets) == 112 &&
                  offsetof(SExifImage, thumbnail) == 144 &&
                  offsetof(SExifImage, thumbnailLength) == 156 &&
                  offsetof(SExifImage, dateTime) == 344 && offsetof(SExifImage, make) == 380 &&
                  offsetof(SExifImage, tagFFFE) == 440,
              "SExifImage offsets");
static_assert(sizeof(SExifPhoto) == 644, "SExifPhoto layout");
static_assert(offsetof(SExifPhoto, userComment) == 84 &&
                  offsetof(SExifPhoto, exposureTime) == 200 &&
                  offsetof(SExifPhoto, isoSpeedRatings) == 244 &&
                  offsetof(SExifPhoto, subjectArea) == 376 &&
                  offsetof(SExifPhoto, cfaPattern) == 488 &&
                  offsetof(SExifPhoto, deviceSettingDescription) == 584 &&
                  offsetof(SExifPhoto, imageUniqueID) == 604,
              "SExifPhoto offsets");
static_assert(sizeof(SExifGps) == 404, "SExifGps layout");
static_assert(offsetof(SExifGps, latitude) == 20 && offsetof(SExifGps, satellites) == 132 &&
                  offsetof(SExifGps, mapDatum) == 232 &&
                  offsetof(SExifGps, processingMethod) == 356 &&
                  offsetof(SExifGps, dateStamp) == 380 && offsetof(SExifGps, differential) == 396,
              "SExifGps offsets");
static_assert(sizeof(SExifInterop) == 48 && offsetof(SExifInterop, relatedImageFileFormat) == 20,
              "SExifInterop layout");
static_assert(sizeof(SExifMakerNote) == 40 && offsetof(SExifMakerNote, tag2) == 8 &&
                  offsetof(SExifMakerNote, entries) == 20 &&
                  offsetof(SExifMakerNote, entryCount) == 24 &&
                  offsetof(SExifMakerNote, data) == 28,
              "SExifMakerNote layout");
static_assert(sizeof(SExifTagEntry) == 56 && offsetof(SExifTagEntry, tag) == 36 &&
                  offsetof(SExifTagEntry, block) == 40 && offsetof(SExifTagEntry, count) == 52,
              "SExifTagEntry layout");

#endif /* __cplusplus */

#endif /* GWQVX_EXIF_H */
