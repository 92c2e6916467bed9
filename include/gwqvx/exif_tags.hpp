// The EXIF tags the parsed tree keeps (gwqvx/exif.h), one table per
// directory kind: each tag's id, its name, the record slot it fills and the
// type stored there. The library's parser fills the slots by these tables;
// the qvx tool's JSON names and writes them by the same tables. C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gwqvx/exif.h"

namespace gwqvx {

// Describes how each kept tag is stored: the type picks both the kind of slot and the width and
// meaning of its values. The two macros below turn a record field and one of these types into a
// table row at compile time, so a row's offset and capacity follow the record layout in
// gwqvx/exif.h by themselves. There is one table per directory kind, and the directory has to be
// known before an id is looked up, because ids repeat between tables. The order of the enumerators
// matters: IsFixedSlot compares against AsciiValue, so a new fixed type goes before it and a new
// block type after it.
enum class EExifTagType : uint8_t {
    // Fixed slots: a 32-bit presence word, then `capacity` values.
    Short,          // 16-bit values
    Long,           // 32-bit values
    // The stored width is 4 bytes whichever width the file used, so the field has to be an
    // SExifLongs1; an SExifShorts1 field would fail the check in FixedSlotCapacity.
    ShortOrLong,    // a 16- or 32-bit value, kept in 32 bits
    Rational,       // unsigned rationals
    // The record keeps the bits in unsigned fields, so only this type tells a reader to convert
    // them: a numerator of -1 is held as 0xFFFFFFFF and would read as 4294967295 under Rational.
    SignedRational, // rationals read as signed
    // The terminator is there only when it fitted, so a reader has to stop at the slot's capacity
    // as well as at a zero byte.
    Ascii,          // bytes of text
    // Ascii, Byte and Version share a width of one byte, so the compile-time check cannot tell
    // them apart; choosing the wrong one compiles and changes how the bytes are interpreted.
    Byte,           // bytes that are numbers
    // The four characters fill the slot, which leaves no room for a terminator; the value must not
    // be handled as a C string.
    Version,        // four bytes of a version, "0232"
    // SExifValue slots: a count and a block of its own.
    AsciiValue,       // text
    UndefinedValue,   // undefined bytes
    // Held as bytes in a block, as UndefinedValue is; the separate type marks that the leading
    // character code is not part of the text.
    CommentValue,     // a user comment: its character code, then the text
    // The slot's count is in values, not bytes: 3 values here take 6 bytes of the block, while 3
    // values of a ShortOrLongArray take 12.
    ShortArray,       // 16-bit values
    ShortOrLongArray, // 16- or 32-bit values, kept in 32 bits
};

// One row of a table. It carries no record type, so `offset` only makes sense against the record
// the table was built for: a kExifGpsTags row applied to an SExifPhoto would address an unrelated
// field.
struct SExifTag {
    // Unique only within one table: 0x0001 is GPSLatitudeRef, InteroperabilityIndex and a maker
    // note tag, depending on the directory.
    uint16_t id;
    // A string literal, so it is never freed. Tags without a name of their own carry their id as
    // text, such as "0xFFFE".
    const char* name;
    // Points at the slot's presence word, not at its values. In a fixed slot the values start 4
    // bytes further on: orientation has its flag at 56 and its value at 60 in SExifImage.
    uint16_t offset; // of the slot in its record
    EExifTagType type;
    // Counts values, not bytes: GPSLatitude has capacity 3, which is 3 rationals or 24 bytes. It
    // is the limit for writing and reading the slot, since padding or the next slot follows
    // directly.
    uint8_t capacity; // values of a fixed slot; 0 for an SExifValue slot
};

// Tells which of the two layouts lies at a row's offset; it has to be settled before the slot is
// touched, because the word after the presence flag is a value in one and a block handle in the
// other.
constexpr bool IsFixedSlot(EExifTagType type) {
    // Relies on declaration order: Short to Version have the values 0 to 7 and AsciiValue is 8.
    return type < EExifTagType::AsciiValue;
}

// The bytes of one value of a fixed slot of `type`.
constexpr size_t FixedValueBytes(EExifTagType type) {
    // The closing 1 covers Ascii, Byte and Version. The SExifValue types would fall through to it
    // too, ShortArray included, so the result means something only when IsFixedSlot is true for
    // the type.
    return type == EExifTagType::Short                                              ? 2
           : type == EExifTagType::Rational || type == EExifTagType::SignedRational ? 8
           : type == EExifTagType::Long || type == EExifTagType::ShortOrLong        ? 4
                                                                                    : 1;
}

// A fixed slot's capacity; a table that pairs a slot with a type of another
// width does not compile.
template <class TSlot> constexpr uint8_t FixedSlotCapacity(EExifTagType type) {
    using TValue = std::remove_all_extents_t<decltype(TSlot::value)>;
    // The capacity is the length of the slot's `value` array: SExifShorts3 has uint16_t[3], so
    // with Short the widths agree at 2 bytes and the result is 3; with Long it would be 2 against
    // 4. The throw is then reached, which is not allowed in a constant expression, and the
    // constexpr table is rejected. That holds only for compile-time evaluation; a call at run time
    // would really throw. The result is 8 bits wide, so an array may have at most 255 values; the
    // largest here has 33.
    return sizeof(TValue) == FixedValueBytes(type) ? uint8_t(std::extent_v<decltype(TSlot::value)>)
                                                   : throw "slot and type do not match";
}

// Takes offset and capacity from the field itself, so resizing or moving a slot in the record
// updates its row. The Orientation row becomes {0x0112, "Orientation", 56, Short, 1}. The cast to
// 16 bits loses nothing, as the largest record, SExifPhoto, is 644 bytes.
#define GWQVX_EXIF_FIXED(id, name, Record, field, type)                                            \
    {                                                                                              \
        id, name, uint16_t(offsetof(Record, field)), EExifTagType::type,                           \
            FixedSlotCapacity<decltype(Record::field)>(EExifTagType::type)                         \
    }
// The field must be an SExifValue and the type one from AsciiValue on. Nothing checks this here,
// unlike in the fixed form, so a mismatch would compile; capacity 0 goes with the number of values
// being kept in the slot's own `count`.
#define GWQVX_EXIF_VALUE(id, name, Record, field, type)                                            \
    { id, name, uint16_t(offsetof(Record, field)), EExifTagType::type, 0 }

// Rows follow the field order of SExifImage, not the ids (0x011C stands before 0x011A), so a
// lookup by id cannot use a binary search. JPEGInterchangeFormat has no row: its field `thumbnail`
// is neither kind of slot, since its last word is a count or an offset depending on whether there
// is a block. The links `next`, `photo` and `gps` have none either.
inline constexpr SExifTag kExifImageTags[] = {
    GWQVX_EXIF_FIXED(0x0100, "ImageWidth", SExifImage, imageWidth, ShortOrLong),
    GWQVX_EXIF_FIXED(0x0101, "ImageLength", SExifImage, imageLength, ShortOrLong),
    GWQVX_EXIF_FIXED(0x0102, "BitsPerSample", SExifImage, bitsPerSample, Short),
    GWQVX_EXIF_FIXED(0x0103, "Compression", SExifImage, compression, Short),
    GWQVX_EXIF_FIXED(0x0106, "PhotometricInterpretation", SExifImage, photometricInterpretation,
                     Short),
    GWQVX_EXIF_FIXED(0x0112, "Orientation", SExifImage, orientation, Short),
    GWQVX_EXIF_FIXED(0x0115, "SamplesPerPixel", SExifImage, samplesPerPixel, Short),
    GWQVX_EXIF_FIXED(0x011C, "PlanarConfiguration", SExifImage, planarConfiguration, Short),
    GWQVX_EXIF_FIXED(0x011A, "XResolution", SExifImage, xResolution, Rational),
    GWQVX_EXIF_FIXED(0x011B, "YResolution", SExifImage, yResolution, Rational),
    GWQVX_EXIF_FIXED(0x0128, "ResolutionUnit", SExifImage, resolutionUnit, Short),
    GWQVX_EXIF_VALUE(0x0111, "StripOffsets", SExifImage, stripOffsets, ShortOrLongArray),
    GWQVX_EXIF_FIXED(0x0116, "RowsPerStrip", SExifImage, rowsPerStrip, ShortOrLong),
    GWQVX_EXIF_VALUE(0x0117, "StripByteCounts", SExifImage, stripByteCounts, ShortOrLongArray),
    GWQVX_EXIF_FIXED(0x0202, "JPEGInterchangeFormatLength", SExifImage, thumbnailLength, Long),
    GWQVX_EXIF_VALUE(0x012D, "TransferFunction", SExifImage, transferFunction, ShortArray),
    GWQVX_EXIF_FIXED(0x013E, "WhitePoint", SExifImage, whitePoint, Rational),
    GWQVX_EXIF_FIXED(0x013F, "PrimaryChromaticities", SExifImage, primaryChromaticities, Rational),
    GWQVX_EXIF_FIXED(0x0211, "YCbCrCoefficients", SExifImage, yCbCrCoefficients, Rational),
    GWQVX_EXIF_FIXED(0x0212, "YCbCrSubSampling", SExifImage, yCbCrSubSampling, Short),
    GWQVX_EXIF_FIXED(0x0213, "YCbCrPositioning", SExifImage, yCbCrPositioning, Short),
    GWQVX_EXIF_FIXED(0x0214, "ReferenceBlackWhite", SExifImage, referenceBlackWhite, Rational),
    GWQVX_EXIF_FIXED(0x0132, "DateTime", SExifImage, dateTime, Ascii),
    GWQVX_EXIF_VALUE(0x010E, "ImageDescription", SExifImage, imageDescription, AsciiValue),
    GWQVX_EXIF_VALUE(0x010F, "Make", SExifImage, make, AsciiValue),
    GWQVX_EXIF_VALUE(0x0110, "Model", SExifImage, model, AsciiValue),
    GWQVX_EXIF_VALUE(0x0131, "Software", SExifImage, software, AsciiValue),
    GWQVX_EXIF_VALUE(0x013B, "Artist", SExifImage, artist, AsciiValue),
    GWQVX_EXIF_VALUE(0x8298, "Copyright", SExifImage, copyright, AsciiValue),
    GWQVX_EXIF_VALUE(0xFFFE, "0xFFFE", SExifImage, tagFFFE, AsciiValue),
};

// In the field order of SExifPhoto, again not sorted by id. The `interop` and `makerNote` links
// and the 12 reserved bytes have no rows, so code that walks this table does not reach them.
// ShutterSpeedValue, BrightnessValue and ExposureBiasValue are the signed rationals, as they can
// be negative.
inline constexpr SExifTag kExifPhotoTags[] = {
    GWQVX_EXIF_FIXED(0x9000, "ExifVersion", SExifPhoto, exifVersion, Version),
    GWQVX_EXIF_FIXED(0xA000, "FlashpixVersion", SExifPhoto, flashpixVersion, Version),
    GWQVX_EXIF_FIXED(0xA001, "ColorSpace", SExifPhoto, colorSpace, Short),
    GWQVX_EXIF_FIXED(0x9101, "ComponentsConfiguration", SExifPhoto, componentsConfiguration, Byte),
    GWQVX_EXIF_FIXED(0x9102, "CompressedBitsPerPixel", SExifPhoto, compressedBitsPerPixel,
                     Rational),
    GWQVX_EXIF_FIXED(0xA002, "PixelXDimension", SExifPhoto, pixelXDimension, ShortOrLong),
    GWQVX_EXIF_FIXED(0xA003, "PixelYDimension", SExifPhoto, pixelYDimension, ShortOrLong),
    GWQVX_EXIF_VALUE(0x9286, "UserComment", SExifPhoto, userComment, CommentValue),
    GWQVX_EXIF_FIXED(0xA004, "RelatedSoundFile", SExifPhoto, relatedSoundFile, Ascii),
    GWQVX_EXIF_FIXED(0x9003, "DateTimeOriginal", SExifPhoto, dateTimeOriginal, Ascii),
    GWQVX_EXIF_FIXED(0x9004, "DateTimeDigitized", SExifPhoto, dateTimeDigitized, Ascii),
    GWQVX_EXIF_VALUE(0x9290, "SubSecTime", SExifPhoto, subSecTime, AsciiValue),
    GWQVX_EXIF_VALUE(0x9291, "SubSecTimeOriginal", SExifPhoto, subSecTimeOriginal, AsciiValue),
    GWQVX_EXIF_VALUE(0x9292, "SubSecTimeDigitized", SExifPhoto, subSecTimeDigitized, AsciiValue),
    GWQVX_EXIF_FIXED(0x829A, "ExposureTime", SExifPhoto, exposureTime, Rational),
    GWQVX_EXIF_FIXED(0x829D, "FNumber", SExifPhoto, fNumber, Rational),
    GWQVX_EXIF_FIXED(0x8822, "ExposureProgram", SExifPhoto, exposureProgram, Short),
    GWQVX_EXIF_VALUE(0x8824, "SpectralSensitivity", SExifPhoto, spectralSensitivity, AsciiValue),
    GWQVX_EXIF_VALUE(0x8827, "ISOSpeedRatings", SExifPhoto, isoSpeedRatings, ShortArray),
    GWQVX_EXIF_VALUE(0x8828, "OECF", SExifPhoto, oecf, UndefinedValue),
    GWQVX_EXIF_FIXED(0x9201, "ShutterSpeedValue", SExifPhoto, shutterSpeedValue, SignedRational),
    GWQVX_EXIF_FIXED(0x9202, "ApertureValue", SExifPhoto, apertureValue, Rational),
    GWQVX_EXIF_FIXED(0x9203, "BrightnessValue", SExifPhoto, brightnessValue, SignedRational),
    GWQVX_EXIF_FIXED(0x9204, "ExposureBiasValue", SExifPhoto, exposureBiasValue, SignedRational),
    GWQVX_EXIF_FIXED(0x9205, "MaxApertureValue", SExifPhoto, maxApertureValue, Rational),
    GWQVX_EXIF_FIXED(0x9206, "SubjectDistance", SExifPhoto, subjectDistance, Rational),
    GWQVX_EXIF_FIXED(0x9207, "MeteringMode", SExifPhoto, meteringMode, Short),
    GWQVX_EXIF_FIXED(0x9208, "LightSource", SExifPhoto, lightSource, Short),
    GWQVX_EXIF_FIXED(0x9209, "Flash", SExifPhoto, flash, Short),
    GWQVX_EXIF_FIXED(0x920A, "FocalLength", SExifPhoto, focalLength, Rational),
    GWQVX_EXIF_VALUE(0x9214, "SubjectArea", SExifPhoto, subjectArea, ShortArray),
    GWQVX_EXIF_FIXED(0xA20B, "FlashEnergy", SExifPhoto, flashEnergy, Rational),
    GWQVX_EXIF_VALUE(0xA20C, "SpatialFrequencyResponse", SExifPhoto, spatialFrequencyResponse,
                     UndefinedValue),
    GWQVX_EXIF_FIXED(0xA20E, "FocalPlaneXResolution", SExifPhoto, focalPlaneXResolution, Rational),
    GWQVX_EXIF_FIXED(0xA20F, "FocalPlaneYResolution", SExifPhoto, focalPlaneYResolution, Rational),
    GWQVX_EXIF_FIXED(0xA210, "FocalPlaneResolutionUnit", SExifPhoto, focalPlaneResolutionUnit,
                     Short),
    GWQVX_EXIF_FIXED(0xA214, "SubjectLocation", SExifPhoto, subjectLocation, Short),
    GWQVX_EXIF_FIXED(0xA215, "ExposureIndex", SExifPhoto, exposureIndex, Rational),
    GWQVX_EXIF_FIXED(0xA217, "SensingMethod", SExifPhoto, sensingMethod, Short),
    GWQVX_EXIF_FIXED(0xA300, "FileSource", SExifPhoto, fileSource, Byte),
    GWQVX_EXIF_FIXED(0xA301, "SceneType", SExifPhoto, sceneType, Byte),
    GWQVX_EXIF_VALUE(0xA302, "CFAPattern", SExifPhoto, cfaPattern, UndefinedValue),
    GWQVX_EXIF_FIXED(0xA401, "CustomRendered", SExifPhoto, customRendered, Short),
    GWQVX_EXIF_FIXED(0xA402, "ExposureMode", SExifPhoto, exposureMode, Short),
    GWQVX_EXIF_FIXED(0xA403, "WhiteBalance", SExifPhoto, whiteBalance, Short),
    GWQVX_EXIF_FIXED(0xA404, "DigitalZoomRatio", SExifPhoto, digitalZoomRatio, Rational),
    GWQVX_EXIF_FIXED(0xA405, "FocalLengthIn35mmFilm", SExifPhoto, focalLengthIn35mmFilm, Short),
    GWQVX_EXIF_FIXED(0xA406, "SceneCaptureType", SExifPhoto, sceneCaptureType, Short),
    GWQVX_EXIF_FIXED(0xA407, "GainControl", SExifPhoto, gainControl, Short),
    GWQVX_EXIF_FIXED(0xA408, "Contrast", SExifPhoto, contrast, Short),
    GWQVX_EXIF_FIXED(0xA409, "Saturation", SExifPhoto, saturation, Short),
    GWQVX_EXIF_FIXED(0xA40A, "Sharpness", SExifPhoto, sharpness, Short),
    GWQVX_EXIF_VALUE(0xA40B, "DeviceSettingDescription", SExifPhoto, deviceSettingDescription,
                     UndefinedValue),
    GWQVX_EXIF_FIXED(0xA40C, "SubjectDistanceRange", SExifPhoto, subjectDistanceRange, Short),
    GWQVX_EXIF_FIXED(0xA420, "ImageUniqueID", SExifPhoto, imageUniqueID, Ascii),
};

// Id 0x0000 is a real tag here, so a zero id cannot serve as an end marker or as "not found".
// GPSVersionID is Byte rather than Version because its four bytes are numbers, not digit
// characters. The text references have room for one letter and its terminator, while
// GPSAltitudeRef is a single number.
inline constexpr SExifTag kExifGpsTags[] = {
    GWQVX_EXIF_FIXED(0x0000, "GPSVersionID", SExifGps, versionID, Byte),
    GWQVX_EXIF_FIXED(0x0001, "GPSLatitudeRef", SExifGps, latitudeRef, Ascii),
    GWQVX_EXIF_FIXED(0x0002, "GPSLatitude", SExifGps, latitude, Rational),
    GWQVX_EXIF_FIXED(0x0003, "GPSLongitudeRef", SExifGps, longitudeRef, Ascii),
    GWQVX_EXIF_FIXED(0x0004, "GPSLongitude", SExifGps, longitude, Rational),
    GWQVX_EXIF_FIXED(0x0005, "GPSAltitudeRef", SExifGps, altitudeRef, Byte),
    GWQVX_EXIF_FIXED(0x0006, "GPSAltitude", SExifGps, altitude, Rational),
    GWQVX_EXIF_FIXED(0x0007, "GPSTimeStamp", SExifGps, timeStamp, Rational),
    GWQVX_EXIF_VALUE(0x0008, "GPSSatellites", SExifGps, satellites, AsciiValue),
    GWQVX_EXIF_FIXED(0x0009, "GPSStatus", SExifGps, status, Ascii),
    GWQVX_EXIF_FIXED(0x000A, "GPSMeasureMode", SExifGps, measureMode, Ascii),
    GWQVX_EXIF_FIXED(0x000B, "GPSDOP", SExifGps, dop, Rational),
    GWQVX_EXIF_FIXED(0x000C, "GPSSpeedRef", SExifGps, speedRef, Ascii),
    GWQVX_EXIF_FIXED(0x000D, "GPSSpeed", SExifGps, speed, Rational),
    GWQVX_EXIF_FIXED(0x000E, "GPSTrackRef", SExifGps, trackRef, Ascii),
    GWQVX_EXIF_FIXED(0x000F, "GPSTrack", SExifGps, track, Rational),
    GWQVX_EXIF_FIXED(0x0010, "GPSImgDirectionRef", SExifGps, imgDirectionRef, Ascii),
    GWQVX_EXIF_FIXED(0x0011, "GPSImgDirection", SExifGps, imgDirection, Rational),
    GWQVX_EXIF_VALUE(0x0012, "GPSMapDatum", SExifGps, mapDatum, AsciiValue),
    GWQVX_EXIF_FIXED(0x0013, "GPSDestLatitudeRef", SExifGps, destLatitudeRef, Ascii),
    GWQVX_EXIF_FIXED(0x0014, "GPSDestLatitude", SExifGps, destLatitude, Rational),
    GWQVX_EXIF_FIXED(0x0015, "GPSDestLongitudeRef", SExifGps, destLongitudeRef, Ascii),
    GWQVX_EXIF_FIXED(0x0016, "GPSDestLongitude", SExifGps, destLongitude, Rational),
    GWQVX_EXIF_FIXED(0x0017, "GPSDestBearingRef", SExifGps, destBearingRef, Ascii),
    GWQVX_EXIF_FIXED(0x0018, "GPSDestBearing", SExifGps, destBearing, Rational),
    GWQVX_EXIF_FIXED(0x0019, "GPSDestDistanceRef", SExifGps, destDistanceRef, Ascii),
    GWQVX_EXIF_FIXED(0x001A, "GPSDestDistance", SExifGps, destDistance, Rational),
    GWQVX_EXIF_VALUE(0x001B, "GPSProcessingMethod", SExifGps, processingMethod, UndefinedValue),
    GWQVX_EXIF_VALUE(0x001C, "GPSAreaInformation", SExifGps, areaInformation, UndefinedValue),
    GWQVX_EXIF_FIXED(0x001D, "GPSDateStamp", SExifGps, dateStamp, Ascii),
    GWQVX_EXIF_FIXED(0x001E, "GPSDifferential", SExifGps, differential, Short),
};

// The first two rows both fill four-byte slots but read differently: the index is text that may
// end early with a terminator, the version uses all four bytes.
inline constexpr SExifTag kExifInteropTags[] = {
    GWQVX_EXIF_FIXED(0x0001, "InteroperabilityIndex", SExifInterop, interoperabilityIndex, Ascii),
    GWQVX_EXIF_FIXED(0x0002, "InteroperabilityVersion", SExifInterop, interoperabilityVersion,
                     Version),
    GWQVX_EXIF_VALUE(0x1000, "RelatedImageFileFormat", SExifInterop, relatedImageFileFormat,
                     AsciiValue),
    GWQVX_EXIF_FIXED(0x1001, "RelatedImageWidth", SExifInterop, relatedImageWidth, ShortOrLong),
    GWQVX_EXIF_FIXED(0x1002, "RelatedImageLength", SExifInterop, relatedImageLength, ShortOrLong),
};

// The names are just the ids in hexadecimal; 0x03E8 is the tag 1000 that SExifMakerNote mentions.
// Tag 1001 has no row, because `entries` and its 16-bit `entryCount` form neither a fixed slot nor
// an SExifValue, so code driven by this table has to treat them separately.
inline constexpr SExifTag kExifMakerNoteTags[] = {
    GWQVX_EXIF_FIXED(0x0001, "0x0001", SExifMakerNote, tag1, ShortOrLong),
    GWQVX_EXIF_VALUE(0x0002, "0x0002", SExifMakerNote, tag2, UndefinedValue),
    GWQVX_EXIF_VALUE(0x03E8, "0x03E8", SExifMakerNote, data, UndefinedValue),
};

#undef GWQVX_EXIF_FIXED
#undef GWQVX_EXIF_VALUE

} // namespace gwqvx
