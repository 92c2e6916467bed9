/*
 * Turns a tree of EXIF records, linked by 32-bit block handles, into JSON members. Tables describe
 * the name, place and shape of each plain field, and WriteField reads a record through them;
 * CTreeWriter follows the chains and sub-directories and keeps the handles already written, so
 * that damaged links cannot make it loop. Stored counts are cut to the size of the block they
 * refer to before anything is read. ExifThumbnail walks the image chain on its own and returns the
 * bytes of the first usable thumbnail.
 */
#include "tools/qvx/exif_json.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <type_traits>

#include "tools/qvx/json_writer.h"
#include "tools/qvx/library.h"

namespace {

// A block of the tree, named by its 32-bit handle, locked for a scope;
// empty when the handle is 0 or not alive.
class CBlockView : public CLockedBlock {
public:
    explicit CBlockView(uint32_t handle) : CLockedBlock(HandleFromValue(handle)) {}
    // Hides the base's Size so that limits are worked out in size_t, the type the std::min calls
    // below ask for.
    size_t Size() const { return size_t(CLockedBlock::Size()); }
};

// The order matters: IsValue takes everything from TextValue on, except Version, to be a reference
// to a separate block. A new fixed shape belongs before TextValue, or its data would be taken for
// a handle.
enum class EShape : uint8_t {
    Text,      // fixed bytes holding text
    Hex,       // fixed bytes of undefined data
    Bytes,     // fixed bytes that are numbers
    Shorts,    // fixed 16-bit values
    Longs,     // fixed 32-bit values
    Rationals, // fixed rationals
    SignedRationals,
    TextValue, // SExifValue of text
    HexValue,  // SExifValue of undefined bytes
    ShortsValue,
    LongsValue,
    Version,      // four fixed bytes of a version, "0232": text when printable
    CommentValue, // SExifValue of a user comment: its character code, then the text
};

struct SJsonField {
    // The standard's name; NameOf may swap it when the JSON is written.
    const char* name;
    // Offset of the field's slot from the start of its record. Sixteen bits are enough only while
    // records stay below 64 KiB.
    uint16_t offset;
    EShape shape;
    // Counted in elements, not bytes: a slot of three rationals has 3, though it holds 24 bytes.
    // It is 0 for shapes that refer to a block, whose count is stored in the slot.
    uint8_t capacity; // of a fixed slot
};

// Takes the element count from the slot's own `value` array, so a table row cannot disagree with
// the record's declaration. `value` has to be an array of at most 255 elements: the extent of any
// other type is 0, and a larger one would be cut by the cast.
template <class TSlot> constexpr uint8_t Capacity() {
    return uint8_t(std::extent_v<decltype(TSlot::value)>);
}

// For slots that hold their data in the record itself.
#define FIXED(name, Record, field, shape)                                                          \
    { name, uint16_t(offsetof(Record, field)), EShape::shape, Capacity<decltype(Record::field)>() }
// For slots that hold a handle and a count; the capacity of 0 is never read, because WriteField
// takes the count from the slot.
#define VALUE(name, Record, field, shape)                                                          \
    { name, uint16_t(offsetof(Record, field)), EShape::shape, 0 }

// Row order is the order of the JSON members. The thumbnail's place and the links to the photo and
// GPS records are not plain fields, so WriteImage deals with them after this table.
const SJsonField kImageFields[] = {
    FIXED("ImageWidth", SExifImage, imageWidth, Longs),
    FIXED("ImageLength", SExifImage, imageLength, Longs),
    FIXED("BitsPerSample", SExifImage, bitsPerSample, Shorts),
    FIXED("Compression", SExifImage, compression, Shorts),
    FIXED("PhotometricInterpretation", SExifImage, photometricInterpretation, Shorts),
    FIXED("Orientation", SExifImage, orientation, Shorts),
    FIXED("SamplesPerPixel", SExifImage, samplesPerPixel, Shorts),
    FIXED("PlanarConfiguration", SExifImage, planarConfiguration, Shorts),
    FIXED("XResolution", SExifImage, xResolution, Rationals),
    FIXED("YResolution", SExifImage, yResolution, Rationals),
    FIXED("ResolutionUnit", SExifImage, resolutionUnit, Shorts),
    VALUE("StripOffsets", SExifImage, stripOffsets, LongsValue),
    FIXED("RowsPerStrip", SExifImage, rowsPerStrip, Longs),
    VALUE("StripByteCounts", SExifImage, stripByteCounts, LongsValue),
    FIXED("JPEGInterchangeFormatLength", SExifImage, thumbnailLength, Longs),
    VALUE("TransferFunction", SExifImage, transferFunction, ShortsValue),
    FIXED("WhitePoint", SExifImage, whitePoint, Rationals),
    FIXED("PrimaryChromaticities", SExifImage, primaryChromaticities, Rationals),
    FIXED("YCbCrCoefficients", SExifImage, yCbCrCoefficients, Rationals),
    FIXED("YCbCrSubSampling", SExifImage, yCbCrSubSampling, Shorts),
    FIXED("YCbCrPositioning", SExifImage, yCbCrPositioning, Shorts),
    FIXED("ReferenceBlackWhite", SExifImage, referenceBlackWhite, Rationals),
    FIXED("DateTime", SExifImage, dateTime, Text),
    VALUE("ImageDescription", SExifImage, imageDescription, TextValue),
    VALUE("Make", SExifImage, make, TextValue),
    VALUE("Model", SExifImage, model, TextValue),
    VALUE("Software", SExifImage, software, TextValue),
    VALUE("Artist", SExifImage, artist, TextValue),
    VALUE("Copyright", SExifImage, copyright, TextValue),
    VALUE("0xFFFE", SExifImage, tagFFFE, TextValue),
};

// The links to the interoperability record and the maker note are left out here, since WritePhoto
// follows them itself.
const SJsonField kPhotoFields[] = {
    FIXED("ExifVersion", SExifPhoto, exifVersion, Version),
    FIXED("FlashpixVersion", SExifPhoto, flashpixVersion, Version),
    FIXED("ColorSpace", SExifPhoto, colorSpace, Shorts),
    FIXED("ComponentsConfiguration", SExifPhoto, componentsConfiguration, Bytes),
    FIXED("CompressedBitsPerPixel", SExifPhoto, compressedBitsPerPixel, Rationals),
    FIXED("PixelXDimension", SExifPhoto, pixelXDimension, Longs),
    FIXED("PixelYDimension", SExifPhoto, pixelYDimension, Longs),
    VALUE("UserComment", SExifPhoto, userComment, CommentValue),
    FIXED("RelatedSoundFile", SExifPhoto, relatedSoundFile, Text),
    FIXED("DateTimeOriginal", SExifPhoto, dateTimeOriginal, Text),
    FIXED("DateTimeDigitized", SExifPhoto, dateTimeDigitized, Text),
    VALUE("SubSecTime", SExifPhoto, subSecTime, TextValue),
    VALUE("SubSecTimeOriginal", SExifPhoto, subSecTimeOriginal, TextValue),
    VALUE("SubSecTimeDigitized", SExifPhoto, subSecTimeDigitized, TextValue),
    FIXED("ExposureTime", SExifPhoto, exposureTime, Rationals),
    FIXED("FNumber", SExifPhoto, fNumber, Rationals),
    FIXED("ExposureProgram", SExifPhoto, exposureProgram, Shorts),
    VALUE("SpectralSensitivity", SExifPhoto, spectralSensitivity, TextValue),
    VALUE("ISOSpeedRatings", SExifPhoto, isoSpeedRatings, ShortsValue),
    VALUE("OECF", SExifPhoto, oecf, HexValue),
    FIXED("ShutterSpeedValue", SExifPhoto, shutterSpeedValue, SignedRationals),
    FIXED("ApertureValue", SExifPhoto, apertureValue, Rationals),
    FIXED("BrightnessValue", SExifPhoto, brightnessValue, SignedRationals),
    FIXED("ExposureBiasValue", SExifPhoto, exposureBiasValue, SignedRationals),
    FIXED("MaxApertureValue", SExifPhoto, maxApertureValue, Rationals),
    FIXED("SubjectDistance", SExifPhoto, subjectDistance, Rationals),
    FIXED("MeteringMode", SExifPhoto, meteringMode, Shorts),
    FIXED("LightSource", SExifPhoto, lightSource, Shorts),
    FIXED("Flash", SExifPhoto, flash, Shorts),
    FIXED("FocalLength", SExifPhoto, focalLength, Rationals),
    VALUE("SubjectArea", SExifPhoto, subjectArea, ShortsValue),
    FIXED("FlashEnergy", SExifPhoto, flashEnergy, Rationals),
    VALUE("SpatialFrequencyResponse", SExifPhoto, spatialFrequencyResponse, HexValue),
    FIXED("FocalPlaneXResolution", SExifPhoto, focalPlaneXResolution, Rationals),
    FIXED("FocalPlaneYResolution", SExifPhoto, focalPlaneYResolution, Rationals),
    FIXED("FocalPlaneResolutionUnit", SExifPhoto, focalPlaneResolutionUnit, Shorts),
    FIXED("SubjectLocation", SExifPhoto, subjectLocation, Shorts),
    FIXED("ExposureIndex", SExifPhoto, exposureIndex, Rationals),
    FIXED("SensingMethod", SExifPhoto, sensingMethod, Shorts),
    FIXED("FileSource", SExifPhoto, fileSource, Bytes),
    FIXED("SceneType", SExifPhoto, sceneType, Bytes),
    VALUE("CFAPattern", SExifPhoto, cfaPattern, HexValue),
    FIXED("CustomRendered", SExifPhoto, customRendered, Shorts),
    FIXED("ExposureMode", SExifPhoto, exposureMode, Shorts),
    FIXED("WhiteBalance", SExifPhoto, whiteBalance, Shorts),
    FIXED("DigitalZoomRatio", SExifPhoto, digitalZoomRatio, Rationals),
    FIXED("FocalLengthIn35mmFilm", SExifPhoto, focalLengthIn35mmFilm, Shorts),
    FIXED("SceneCaptureType", SExifPhoto, sceneCaptureType, Shorts),
    FIXED("GainControl", SExifPhoto, gainControl, Shorts),
    FIXED("Contrast", SExifPhoto, contrast, Shorts),
    FIXED("Saturation", SExifPhoto, saturation, Shorts),
    FIXED("Sharpness", SExifPhoto, sharpness, Shorts),
    VALUE("DeviceSettingDescription", SExifPhoto, deviceSettingDescription, HexValue),
    FIXED("SubjectDistanceRange", SExifPhoto, subjectDistanceRange, Shorts),
    FIXED("ImageUniqueID", SExifPhoto, imageUniqueID, Text),
};

// The shape decides the look of a member: GPSVersionID is Bytes, so 2, 3, 0, 0 comes out as an
// array of numbers, while GPSProcessingMethod and GPSAreaInformation come out as hex even when
// they contain readable text.
const SJsonField kGpsFields[] = {
    FIXED("GPSVersionID", SExifGps, versionID, Bytes),
    FIXED("GPSLatitudeRef", SExifGps, latitudeRef, Text),
    FIXED("GPSLatitude", SExifGps, latitude, Rationals),
    FIXED("GPSLongitudeRef", SExifGps, longitudeRef, Text),
    FIXED("GPSLongitude", SExifGps, longitude, Rationals),
    FIXED("GPSAltitudeRef", SExifGps, altitudeRef, Bytes),
    FIXED("GPSAltitude", SExifGps, altitude, Rationals),
    FIXED("GPSTimeStamp", SExifGps, timeStamp, Rationals),
    VALUE("GPSSatellites", SExifGps, satellites, TextValue),
    FIXED("GPSStatus", SExifGps, status, Text),
    FIXED("GPSMeasureMode", SExifGps, measureMode, Text),
    FIXED("GPSDOP", SExifGps, dop, Rationals),
    FIXED("GPSSpeedRef", SExifGps, speedRef, Text),
    FIXED("GPSSpeed", SExifGps, speed, Rationals),
    FIXED("GPSTrackRef", SExifGps, trackRef, Text),
    FIXED("GPSTrack", SExifGps, track, Rationals),
    FIXED("GPSImgDirectionRef", SExifGps, imgDirectionRef, Text),
    FIXED("GPSImgDirection", SExifGps, imgDirection, Rationals),
    VALUE("GPSMapDatum", SExifGps, mapDatum, TextValue),
    FIXED("GPSDestLatitudeRef", SExifGps, destLatitudeRef, Text),
    FIXED("GPSDestLatitude", SExifGps, destLatitude, Rationals),
    FIXED("GPSDestLongitudeRef", SExifGps, destLongitudeRef, Text),
    FIXED("GPSDestLongitude", SExifGps, destLongitude, Rationals),
    FIXED("GPSDestBearingRef", SExifGps, destBearingRef, Text),
    FIXED("GPSDestBearing", SExifGps, destBearing, Rationals),
    FIXED("GPSDestDistanceRef", SExifGps, destDistanceRef, Text),
    FIXED("GPSDestDistance", SExifGps, destDistance, Rationals),
    VALUE("GPSProcessingMethod", SExifGps, processingMethod, HexValue),
    VALUE("GPSAreaInformation", SExifGps, areaInformation, HexValue),
    FIXED("GPSDateStamp", SExifGps, dateStamp, Text),
    FIXED("GPSDifferential", SExifGps, differential, Shorts),
};

const SJsonField kInteropFields[] = {
    FIXED("InteroperabilityIndex", SExifInterop, interoperabilityIndex, Text),
    FIXED("InteroperabilityVersion", SExifInterop, interoperabilityVersion, Version),
    VALUE("RelatedImageFileFormat", SExifInterop, relatedImageFileFormat, TextValue),
    FIXED("RelatedImageWidth", SExifInterop, relatedImageWidth, Longs),
    FIXED("RelatedImageLength", SExifInterop, relatedImageLength, Longs),
};

// Maker-note tags have no standard names: they go by number.
const SJsonField kMakerNoteFields[] = {
    FIXED("0x0001", SExifMakerNote, tag1, Longs),
    VALUE("0x0002", SExifMakerNote, tag2, HexValue),
    VALUE("0x03E8", SExifMakerNote, data, HexValue),
};

#undef FIXED
#undef VALUE

// Where exiftool's names differ from the standard's.
const struct {
    // Has to match the string in the field tables, or the one given to WriteList, letter for
    // letter; a mismatch quietly keeps the standard name.
    const char* standard;
    const char* exiftool;
} kExiftoolNames[] = {
    {"ImageLength", "ImageHeight"},
    {"DateTime", "ModifyDate"},
    {"JPEGInterchangeFormatLength", "ThumbnailLength"},
    {"JPEGInterchangeFormat", "ThumbnailOffset"},
    {"PixelXDimension", "ExifImageWidth"},
    {"PixelYDimension", "ExifImageHeight"},
    {"DateTimeDigitized", "CreateDate"},
    {"ISOSpeedRatings", "ISO"},
    {"ExposureBiasValue", "ExposureCompensation"},
    {"FocalLengthIn35mmFilm", "FocalLengthIn35mmFormat"},
    {"OECF", "Opto-ElectricConvFactor"},
    {"InteroperabilityIndex", "InteropIndex"},
    {"InteroperabilityVersion", "InteropVersion"},
    {"RelatedImageLength", "RelatedImageHeight"},
    {"Exif", "ExifIFD"},
    {"Interop", "InteropIFD"},
};

// A name without an entry in the table passes through unchanged in either mode. Directory names
// are looked up before WriteList adds a number, so a second "Exif" record becomes "ExifIFD1".
const char* NameOf(const char* standard, EExifNames names) {
    if (names == EExifNames::kExiftool) {
        for (const auto& name : kExiftoolNames) {
            if (std::strcmp(name.standard, standard) == 0) {
                return name.exiftool;
            }
        }
    }
    return standard;
}

// Copies instead of casting the pointer, because `at` need not be aligned for a 32-bit read. Four
// bytes must be readable there; they are taken in the host's byte order.
uint32_t Word(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// `count` numbers of `width` bytes (1, 2, 4 or 8 for a rational); one value
// alone is written bare, more as an array.
void WriteNumbers(CJsonWriter& json, const uint8_t* at, size_t count, size_t width, bool isSigned) {
    auto one = [&](const uint8_t* value) {
        uint32_t word = 0;
        // Only `width` bytes may be read, since the last value can end right at the end of its
        // block. On a little-endian host they land in the low end of `word`, which the casts below
        // rely on.
        std::memcpy(&word, value, std::min<size_t>(width, 4));
        int64_t number = word;
        if (isSigned) {
            // Extends the sign from the value's own width: the single byte 0xFF becomes -1, where
            // the zero-filled word alone would give 255.
            number = width == 1 ? int8_t(word) : width == 2 ? int16_t(word) : int32_t(word);
        }
        return std::to_string(number);
    };
    // A count of 0 takes the array form too and gives "[]", so the key before it still gets a
    // value.
    std::string text = count == 1 ? "" : "[";
    for (size_t i = 0; i < count; ++i, at += width) {
        text += i == 0 ? "" : ", ";
        // A rational stays a pair of its two words, undivided: 1/100 is written as [1, 100], and
        // three of them as an array of three pairs. This avoids rounding and any trouble with a
        // denominator of 0.
        text += width == 8 ? "[" + one(at) + ", " + std::to_string(Word(at + 4)) + "]" : one(at);
    }
    json.Raw(count == 1 ? text : text + "]");
}

// Bytes per element. Text and hex shapes fall to 1, so dividing a block's size by the width gives
// their length in bytes.
size_t ShapeWidth(EShape shape) {
    switch (shape) {
    case EShape::Shorts:
    case EShape::ShortsValue:
        return 2;
    case EShape::Longs:
    case EShape::LongsValue:
        return 4;
    case EShape::Rationals:
    case EShape::SignedRationals:
        return 8;
    default:
        return 1;
    }
}

// Accepts the ASCII range from space to tilde. An empty run answers false, which is why
// WriteComment tests for length 0 separately.
bool IsPrintable(const uint8_t* at, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (at[i] < 0x20 || at[i] > 0x7E) {
            return false;
        }
    }
    return count != 0;
}

// A user comment's first eight bytes name its character code; ASCII
// comments and those of an undefined code whose bytes are printable are
// written as text, others as hex.
void WriteComment(CJsonWriter& json, const uint8_t* at, size_t count) {
    static const uint8_t kAscii[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
    static const uint8_t kUndefined[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Anything shorter than the eight-byte code, or with another code, drops through to hex.
    if (count >= 8 && (std::memcmp(at, kAscii, 8) == 0 || std::memcmp(at, kUndefined, 8) == 0)) {
        size_t length = count - 8;
        // Drops padding at the end: the ASCII code followed by "Hi" and two spaces has a count of
        // 12, a length of 4 before the loop and 2 after it, so "Hi" is written. Without this,
        // trailing zero bytes would fail the printable test and turn the comment into hex.
        while (length > 0 && (at[8 + length - 1] == 0 || at[8 + length - 1] == ' ')) {
            --length;
        }
        // A comment of nothing but padding becomes an empty string, not hex.
        if (length == 0 || IsPrintable(at + 8, length)) {
            json.String(std::string(reinterpret_cast<const char*>(at + 8), length));
            return;
        }
    }
    // The hex form keeps the eight code bytes in front, so a reader can still tell how the text is
    // encoded.
    json.Hex(at, count);
}

// `count` is in elements of the shape, not bytes. The shapes not named here are the numeric ones,
// among which only SignedRationals is signed.
void WriteBytes(CJsonWriter& json, EShape shape, const uint8_t* at, size_t count) {
    if (shape == EShape::Version) {
        if (IsPrintable(at, count)) {
            json.String(at, count);
        } else {
            json.Hex(at, count);
        }
    } else if (shape == EShape::CommentValue) {
        WriteComment(json, at, count);
    } else if (shape == EShape::Text || shape == EShape::TextValue) {
        json.String(at, count);
    } else if (shape == EShape::Hex || shape == EShape::HexValue) {
        json.Hex(at, count);
    } else {
        WriteNumbers(json, at, count, ShapeWidth(shape), shape == EShape::SignedRationals);
    }
}

// Version stands after TextValue in EShape but keeps its bytes in the record, hence the exception.
bool IsValue(EShape shape) {
    return shape >= EShape::TextValue && shape != EShape::Version;
}

// One field of a record; absent fields are left out. A value's count is
// trusted only as far as its block reaches.
void WriteField(CJsonWriter& json, const uint8_t* record, const SJsonField& field,
                EExifNames names) {
    const uint8_t* slot = record + field.offset;
    // The first word of a slot is its presence flag. What follows is either the data itself, from
    // byte 4, or a block handle at byte 4 with a count at byte 8.
    if (Word(slot) == 0) {
        return;
    }
    json.Key(NameOf(field.name, names));
    if (!IsValue(field.shape)) {
        WriteBytes(json, field.shape, slot + 4, field.capacity);
        return;
    }
    CBlockView values(Word(slot + 4));
    // The key is already written, so a block that cannot be reached must still yield a value; null
    // also sets it apart from an absent field.
    if (!values.Data()) {
        json.Null();
        return;
    }
    size_t width = ShapeWidth(field.shape);
    // Only whole elements inside the block count: a slot that claims 10 shorts over a block of 12
    // bytes gives min(10, 6) = 6.
    size_t count = std::min<size_t>(Word(slot + 8), values.Size() / width);
    WriteBytes(json, field.shape, values.Data(), count);
}

// N is deduced from the table, so a row can be added without a count to keep in step.
template <size_t N>
void WriteFields(CJsonWriter& json, const uint8_t* record, const SJsonField (&fields)[N],
                 EExifNames names) {
    for (const SJsonField& field : fields) {
        WriteField(json, record, field, names);
    }
}

// Holds the state of one walk over one tree. The writer and the extra tags are kept by reference
// and must outlive it. Use a fresh object for each walk: with an old one, records already seen
// would come out as null and the extra tags would be missing.
class CTreeWriter {
public:
    CTreeWriter(CJsonWriter& json, EExifNames names, const std::vector<SJsonTag>& extra)
        : m_json(json), m_names(names), m_extra(extra) {}

    // Writes members only, so the caller must have an object open. The images appear as "IFD0",
    // "IFD1" and so on.
    void WriteMembers(uint32_t head) {
        WriteList(head, "IFD", true, sizeof(SExifImage), &CTreeWriter::WriteImage);
    }

private:
    // Lets WriteList and WriteRecord serve image, photo, GPS and interoperability records alike,
    // with the differing part passed in.
    typedef void (CTreeWriter::*RecordWriter)(const uint8_t* record);

    // A list of records chained through their first word: the head as
    // `name`, each later one as `name` with its place (or, with `numbered`,
    // every one numbered from 0). Each block is written once at most.
    void WriteList(uint32_t list, const char* name, bool numbered, size_t size,
                   RecordWriter write) {
        for (size_t index = 0; list != 0; ++index) {
            const std::string shown = NameOf(name, m_names);
            m_json.Key(numbered || index > 0 ? shown + std::to_string(index) : shown);
            uint32_t next = 0;
            // The handle is noted before its record is written, so a link back from inside the
            // record is caught as well. `next` stays 0 for a repeated handle, which ends the
            // chain: images A, B and back to A give IFD0, IFD1 and a null IFD2.
            if (m_written.insert(list).second) {
                next = WriteRecord(list, size, write);
            } else {
                m_json.Null();
            }
            list = next;
        }
    }

    // A record of `size` bytes; answers its successor.
    uint32_t WriteRecord(uint32_t handle, size_t size, RecordWriter write) {
        CBlockView record(handle);
        // The record writers read at fixed offsets without checks of their own, so a block smaller
        // than the record type is refused here. The answer 0 ends the chain, as its link cannot be
        // relied on.
        if (!record.Data() || record.Size() < size) {
            m_json.Null();
            return 0;
        }
        m_json.Open('{');
        (this->*write)(record.Data());
        m_json.Close('{');
        // The successor is the record's first word, read while the block is still locked.
        return Word(record.Data());
    }

    void WriteImage(const uint8_t* record) {
        WriteFields(m_json, record, kImageFields, m_names);
        SExifThumbnail thumbnail;
        std::memcpy(&thumbnail, record + offsetof(SExifImage, thumbnail), sizeof thumbnail);
        // `countOrOffset` has two meanings. With a block it is a byte count, cut to the block's
        // size and shown in place of the bytes; without one it is written unchanged as an offset.
        if (thumbnail.present && thumbnail.block) {
            CBlockView bytes(thumbnail.block);
            m_json.Key("Thumbnail");
            m_json.Number(int64_t(std::min<size_t>(thumbnail.countOrOffset, bytes.Size())));
        } else if (thumbnail.present) {
            m_json.Key(NameOf("JPEGInterchangeFormat", m_names));
            m_json.Number(thumbnail.countOrOffset);
        }
        WriteList(Word(record + offsetof(SExifImage, photo)), "Exif", false, sizeof(SExifPhoto),
                  &CTreeWriter::WritePhoto);
        WriteList(Word(record + offsetof(SExifImage, gps)), "GPS", false, sizeof(SExifGps),
                  &CTreeWriter::WriteGps);
    }

    void WritePhoto(const uint8_t* record) {
        WriteFields(m_json, record, kPhotoFields, m_names);
        // The caller's extra tags go into the first photo record reached, not into later ones. A
        // tree without a usable photo record never gets them.
        if (!m_extraWritten) {
            for (const SJsonTag& tag : m_extra) {
                m_json.Key(tag.name);
                // Goes out as it stands, so `tag.json` must already be valid JSON.
                m_json.Raw(tag.json);
            }
            m_extraWritten = true;
        }
        WriteList(Word(record + offsetof(SExifPhoto, interop)), "Interop", false,
                  sizeof(SExifInterop), &CTreeWriter::WriteInterop);
        // A maker note is a single block, not a chain, so it bypasses WriteList and its numbering.
        uint32_t makerNote = Word(record + offsetof(SExifPhoto, makerNote));
        if (makerNote != 0) {
            m_json.Key("MakerNote");
            WriteMakerNote(makerNote);
        }
    }

    void WriteGps(const uint8_t* record) { WriteFields(m_json, record, kGpsFields, m_names); }
    void WriteInterop(const uint8_t* record) {
        WriteFields(m_json, record, kInteropFields, m_names);
    }

    void WriteMakerNote(uint32_t handle) {
        CBlockView record(handle);
        // The insert comes last so that a handle is marked only when its record can be written.
        // Sharing m_written with the lists means that two photo records pointing to one maker note
        // give it once, then null.
        if (!record.Data() || record.Size() < sizeof(SExifMakerNote) ||
            !m_written.insert(handle).second) {
            m_json.Null();
            return;
        }
        m_json.Open('{');
        WriteFields(m_json, record.Data(), kMakerNoteFields, m_names);
        SExifMakerNote note;
        std::memcpy(&note, record.Data(), sizeof note);
        if (note.entries != 0) {
            m_json.Key("0x03E9");
            WriteTagEntries(note.entries, note.entryCount);
        }
        m_json.Close('{');
    }

    // The generic directory's entries, each with its tag, type and values.
    void WriteTagEntries(uint32_t handle, size_t count) {
        CBlockView array(handle);
        // Counts whole entries only, so the copy in the loop never runs past the end of the
        // array's block.
        count = std::min(count, array.Size() / sizeof(SExifTagEntry));
        m_json.Open('[');
        for (size_t i = 0; i < count; ++i) {
            SExifTagEntry entry;
            std::memcpy(&entry, array.Data() + i * sizeof entry, sizeof entry);
            m_json.Item();
            m_json.Open('{');
            m_json.Key("tag");
            m_json.Number(entry.tag);
            m_json.Key("type");
            m_json.Number(entry.type);
            m_json.Key("values");
            WriteEntryValues(entry);
            m_json.Close('{');
        }
        m_json.Close('[');
    }

    void WriteEntryValues(const SExifTagEntry& entry) {
        CBlockView values(entry.block);
        // Bytes per value, indexed by the entry's type: type 3 takes 2, type 5 takes 8. Type 0 and
        // numbers past the table get width 0 and are written as null, which also keeps the
        // divisions below from dividing by zero.
        static const uint8_t kWidths[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8};
        size_t width = entry.type < sizeof kWidths ? kWidths[entry.type] : 0;
        if (!values.Data() || width == 0) {
            m_json.Null();
            return;
        }
        // Three limits apply. An entry of 2-byte values with count 5, size 8 and a block of 6
        // bytes gives min(5, 4, 3) = 3.
        size_t count = std::min<size_t>({entry.count, entry.size / width, values.Size() / width});
        if (entry.type == 2) {
            m_json.String(values.Data(), count);
        } else if (entry.type == 7) {
            m_json.Hex(values.Data(), count);
        } else {
            // The types whose values carry a sign; for the rational type 10 this applies to the
            // first word of each pair.
            bool isSigned =
                entry.type == 6 || entry.type == 8 || entry.type == 9 || entry.type == 10;
            WriteNumbers(m_json, values.Data(), count, width, isSigned);
        }
    }

    CJsonWriter& m_json;
    EExifNames m_names;
    const std::vector<SJsonTag>& m_extra;
    // Set by the first photo record, even when there are no extra tags.
    bool m_extraWritten = false;
    // Handles of the records met so far, shared by all lists and maker notes of the walk.
    std::set<uint32_t> m_written;
};

// The tree stores its links as 32-bit values, so the head is brought to the same form. On Windows
// HGLOBAL is a pointer type and needs the casts, which keep its low 32 bits.
uint32_t ValueOf(HGLOBAL head) {
#if defined(_WIN32)
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(head));
#else
    return head;
#endif
}

} // namespace

// Adds to the object the caller has open in `json`; it neither opens nor closes one itself.
void WriteExifMembers(CJsonWriter& json, HGLOBAL head, EExifNames names,
                      const std::vector<SJsonTag>& extra) {
    CTreeWriter(json, names, extra).WriteMembers(ValueOf(head));
}

// The tree as a document of its own, without extra tags. A head of 0 leaves the object without
// members.
std::string ExifTreeToJson(HGLOBAL head, EExifNames names) {
    CJsonWriter json;
    json.Open('{');
    WriteExifMembers(json, head, names, {});
    json.Close('{');
    return json.Text();
}

std::vector<uint8_t> ExifThumbnail(HGLOBAL head) {
    std::set<uint32_t> seen;
    // `seen` stops a chain that links back to an earlier image, as m_written does in CTreeWriter.
    for (uint32_t image = ValueOf(head); image != 0 && seen.insert(image).second;) {
        CBlockView record(image);
        if (!record.Data() || record.Size() < sizeof(SExifImage)) {
            break;
        }
        SExifThumbnail thumbnail;
        std::memcpy(&thumbnail, record.Data() + offsetof(SExifImage, thumbnail), sizeof thumbnail);
        if (thumbnail.present && thumbnail.block) {
            CBlockView bytes(thumbnail.block);
            const size_t count = std::min<size_t>(thumbnail.countOrOffset, bytes.Size());
            // An image whose thumbnail block is unreachable or empty does not end the search; the
            // next image in the chain is tried.
            if (bytes.Data() && count != 0) {
                // Copies the bytes out, because the lock on their block ends with this scope.
                return std::vector<uint8_t>(bytes.Data(), bytes.Data() + count);
            }
        }
        image = Word(record.Data());
    }
    // An empty vector means that no image before the end of the chain, or before a broken record,
    // had thumbnail bytes.
    return {};
}
