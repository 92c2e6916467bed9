// The five directory kinds: the tag table of each (which record field a tag
// fills and with which reader), the handlers that store one entry, and the
// tags that lead elsewhere (sub-directories, the thumbnail, the maker note).
#include <cstddef>
#include <new>
#include <type_traits>

#include "exif/exif_internal.h"

namespace {

// Directory entries reach record fields through tables: ForEachEntry calls a kind's handler, which
// passes its table and special-tag function to StoreEntry, and ApplyRule runs the reader the
// matching row names. Sub-directory tags call back into WalkIfdChain with another kind, so the
// tree is built depth first while the parent record stays locked. Kinds nest only downwards, from
// image to photo or GPS and from photo to interop or maker note, so the depth is fixed whatever
// the offsets say. One SExifParse is passed along throughout, so nested walks spend the same
// budget. Thumbnail bytes are copied last, by the image kind's finish step.
enum class EExifReader : uint8_t {
    FixedBytes,
    FixedShorts,
    FixedLongs,
    FixedShortOrLong,
    FixedRationals,
    Text,
    Undefined,
    ShortArray,
    LongArray,
    ShortOrLongArray,
};

// One table row. StoreEntry compares only the tag; whether the entry's type suits the field is
// left to the reader.
struct SExifTagRule {
    uint16_t tag;
    EExifReader reader;
    // Counted in bytes from the start of the record. The macros cast it to 16 bits, so a field
    // must start below 65536.
    uint16_t offset;
    // Counts values, not bytes. Rows made by EXIF_VALUE hold 0 here, and ApplyRule does not pass
    // it on for them.
    uint8_t capacity; // of a fixed slot
};

// Bytes of one value in a fixed slot. A rational is one value of 8 bytes, its numerator and
// denominator together. FixedLongs and FixedShortOrLong share the final 4, so a slot for either
// type has the wider element.
constexpr size_t FixedWidth(EExifReader reader) {
    return reader == EExifReader::FixedBytes       ? 1
           : reader == EExifReader::FixedShorts    ? 2
           : reader == EExifReader::FixedRationals ? 8
                                                   : 4;
}

// A fixed slot's capacity; a table that pairs a slot with a reader of
// another width does not compile.
template <class TSlot> constexpr uint8_t Capacity(EExifReader reader) {
    using TValue = std::remove_all_extents_t<decltype(TSlot::value)>;
    // A slot whose value is an array of three 2-byte numbers gives 3 with FixedShorts. With
    // FixedLongs the widths are 2 and 4, the throw is reached, and a throw cannot be part of a
    // constant expression, so the constexpr table is rejected. The cast keeps capacities within
    // 255.
    return sizeof(TValue) == FixedWidth(reader) ? uint8_t(std::extent_v<decltype(TSlot::value)>)
                                                : throw "slot and reader do not match";
}

// Takes offset and capacity from the record member itself, so a row follows the record when its
// layout or array length changes.
#define EXIF_FIXED(tag, Record, field, reader)                                                     \
    {                                                                                              \
        tag, EExifReader::reader, uint16_t(offsetof(Record, field)),                               \
            Capacity<decltype(Record::field)>(EExifReader::reader)                                 \
    }
// No width is checked here. The field must be an SExifValue, because ApplyRule casts the slot's
// address to that type before calling the allocating reader.
#define EXIF_VALUE(tag, Record, field, reader)                                                     \
    { tag, EExifReader::reader, uint16_t(offsetof(Record, field)), 0 }

// Row order has no effect, since no tag is listed twice. The pointers 0x8769 and 0x8825 and the
// thumbnail offset 0x0201 have no row because ImageSpecialTags takes them, while the thumbnail
// length 0x0202 is an ordinary fixed value. Each EXIF_VALUE field needs its ReleaseValue call in
// ReleaseImageList, or its block outlives the tree.
constexpr SExifTagRule kImageTags[] = {
    EXIF_FIXED(0x0100, SExifImage, imageWidth, FixedShortOrLong),
    EXIF_FIXED(0x0101, SExifImage, imageLength, FixedShortOrLong),
    EXIF_FIXED(0x0102, SExifImage, bitsPerSample, FixedShorts),
    EXIF_FIXED(0x0103, SExifImage, compression, FixedShorts),
    EXIF_FIXED(0x0106, SExifImage, photometricInterpretation, FixedShorts),
    EXIF_FIXED(0x0112, SExifImage, orientation, FixedShorts),
    EXIF_FIXED(0x0115, SExifImage, samplesPerPixel, FixedShorts),
    EXIF_FIXED(0x011C, SExifImage, planarConfiguration, FixedShorts),
    EXIF_FIXED(0x011A, SExifImage, xResolution, FixedRationals),
    EXIF_FIXED(0x011B, SExifImage, yResolution, FixedRationals),
    EXIF_FIXED(0x0128, SExifImage, resolutionUnit, FixedShorts),
    EXIF_VALUE(0x0111, SExifImage, stripOffsets, ShortOrLongArray),
    EXIF_FIXED(0x0116, SExifImage, rowsPerStrip, FixedShortOrLong),
    EXIF_VALUE(0x0117, SExifImage, stripByteCounts, ShortOrLongArray),
    EXIF_FIXED(0x0202, SExifImage, thumbnailLength, FixedLongs),
    EXIF_VALUE(0x012D, SExifImage, transferFunction, ShortArray),
    EXIF_FIXED(0x013E, SExifImage, whitePoint, FixedRationals),
    EXIF_FIXED(0x013F, SExifImage, primaryChromaticities, FixedRationals),
    EXIF_FIXED(0x0211, SExifImage, yCbCrCoefficients, FixedRationals),
    EXIF_FIXED(0x0212, SExifImage, yCbCrSubSampling, FixedShorts),
    EXIF_FIXED(0x0213, SExifImage, yCbCrPositioning, FixedShorts),
    EXIF_FIXED(0x0214, SExifImage, referenceBlackWhite, FixedRationals),
    EXIF_FIXED(0x0132, SExifImage, dateTime, FixedBytes),
    EXIF_VALUE(0x010E, SExifImage, imageDescription, Text),
    EXIF_VALUE(0x010F, SExifImage, make, Text),
    EXIF_VALUE(0x0110, SExifImage, model, Text),
    EXIF_VALUE(0x0131, SExifImage, software, Text),
    EXIF_VALUE(0x013B, SExifImage, artist, Text),
    EXIF_VALUE(0x8298, SExifImage, copyright, Text),
    EXIF_VALUE(0xFFFE, SExifImage, tagFFFE, Text),
};

// Tags 0xA005 and 0x927C are left to PhotoSpecialTags. The EXIF_VALUE fields are matched by the
// ReleaseValue calls in ReleasePhotoList, and a new one has to be added in both places.
constexpr SExifTagRule kPhotoTags[] = {
    EXIF_FIXED(0x9000, SExifPhoto, exifVersion, FixedBytes),
    EXIF_FIXED(0xA000, SExifPhoto, flashpixVersion, FixedBytes),
    EXIF_FIXED(0xA001, SExifPhoto, colorSpace, FixedShorts),
    EXIF_FIXED(0x9101, SExifPhoto, componentsConfiguration, FixedBytes),
    EXIF_FIXED(0x9102, SExifPhoto, compressedBitsPerPixel, FixedRationals),
    EXIF_FIXED(0xA002, SExifPhoto, pixelXDimension, FixedShortOrLong),
    EXIF_FIXED(0xA003, SExifPhoto, pixelYDimension, FixedShortOrLong),
    EXIF_VALUE(0x9286, SExifPhoto, userComment, Undefined),
    EXIF_FIXED(0xA004, SExifPhoto, relatedSoundFile, FixedBytes),
    EXIF_FIXED(0x9003, SExifPhoto, dateTimeOriginal, FixedBytes),
    EXIF_FIXED(0x9004, SExifPhoto, dateTimeDigitized, FixedBytes),
    EXIF_VALUE(0x9290, SExifPhoto, subSecTime, Text),
    EXIF_VALUE(0x9291, SExifPhoto, subSecTimeOriginal, Text),
    EXIF_VALUE(0x9292, SExifPhoto, subSecTimeDigitized, Text),
    EXIF_FIXED(0x829A, SExifPhoto, exposureTime, FixedRationals),
    EXIF_FIXED(0x829D, SExifPhoto, fNumber, FixedRationals),
    EXIF_FIXED(0x8822, SExifPhoto, exposureProgram, FixedShorts),
    EXIF_VALUE(0x8824, SExifPhoto, spectralSensitivity, Text),
    EXIF_VALUE(0x8827, SExifPhoto, isoSpeedRatings, ShortArray),
    EXIF_VALUE(0x8828, SExifPhoto, oecf, Undefined),
    EXIF_FIXED(0x9201, SExifPhoto, shutterSpeedValue, FixedRationals),
    EXIF_FIXED(0x9202, SExifPhoto, apertureValue, FixedRationals),
    EXIF_FIXED(0x9203, SExifPhoto, brightnessValue, FixedRationals),
    EXIF_FIXED(0x9204, SExifPhoto, exposureBiasValue, FixedRationals),
    EXIF_FIXED(0x9205, SExifPhoto, maxApertureValue, FixedRationals),
    EXIF_FIXED(0x9206, SExifPhoto, subjectDistance, FixedRationals),
    EXIF_FIXED(0x9207, SExifPhoto, meteringMode, FixedShorts),
    EXIF_FIXED(0x9208, SExifPhoto, lightSource, FixedShorts),
    EXIF_FIXED(0x9209, SExifPhoto, flash, FixedShorts),
    EXIF_FIXED(0x920A, SExifPhoto, focalLength, FixedRationals),
    EXIF_VALUE(0x9214, SExifPhoto, subjectArea, ShortArray),
    EXIF_FIXED(0xA20B, SExifPhoto, flashEnergy, FixedRationals),
    EXIF_VALUE(0xA20C, SExifPhoto, spatialFrequencyResponse, Undefined),
    EXIF_FIXED(0xA20E, SExifPhoto, focalPlaneXResolution, FixedRationals),
    EXIF_FIXED(0xA20F, SExifPhoto, focalPlaneYResolution, FixedRationals),
    EXIF_FIXED(0xA210, SExifPhoto, focalPlaneResolutionUnit, FixedShorts),
    EXIF_FIXED(0xA214, SExifPhoto, subjectLocation, FixedShorts),
    EXIF_FIXED(0xA215, SExifPhoto, exposureIndex, FixedRationals),
    EXIF_FIXED(0xA217, SExifPhoto, sensingMethod, FixedShorts),
    EXIF_FIXED(0xA300, SExifPhoto, fileSource, FixedBytes),
    EXIF_FIXED(0xA301, SExifPhoto, sceneType, FixedBytes),
    EXIF_VALUE(0xA302, SExifPhoto, cfaPattern, Undefined),
    EXIF_FIXED(0xA401, SExifPhoto, customRendered, FixedShorts),
    EXIF_FIXED(0xA402, SExifPhoto, exposureMode, FixedShorts),
    EXIF_FIXED(0xA403, SExifPhoto, whiteBalance, FixedShorts),
    EXIF_FIXED(0xA404, SExifPhoto, digitalZoomRatio, FixedRationals),
    EXIF_FIXED(0xA405, SExifPhoto, focalLengthIn35mmFilm, FixedShorts),
    EXIF_FIXED(0xA406, SExifPhoto, sceneCaptureType, FixedShorts),
    EXIF_FIXED(0xA407, SExifPhoto, gainControl, FixedShorts),
    EXIF_FIXED(0xA408, SExifPhoto, contrast, FixedShorts),
    EXIF_FIXED(0xA409, SExifPhoto, saturation, FixedShorts),
    EXIF_FIXED(0xA40A, SExifPhoto, sharpness, FixedShorts),
    EXIF_VALUE(0xA40B, SExifPhoto, deviceSettingDescription, Undefined),
    EXIF_FIXED(0xA40C, SExifPhoto, subjectDistanceRange, FixedShorts),
    EXIF_FIXED(0xA420, SExifPhoto, imageUniqueID, FixedBytes),
};

// Tag numbers have meaning only within their kind: 0x0001 is latitudeRef here,
// interoperabilityIndex in kInteropTags and tag1 in kMakerNoteTags. EntryAt answers tag 0 for an
// entry that is not inside the field, which would match the first row, but its count of 0 makes
// the reader store nothing.
constexpr SExifTagRule kGpsTags[] = {
    EXIF_FIXED(0x0000, SExifGps, versionID, FixedBytes),
    EXIF_FIXED(0x0001, SExifGps, latitudeRef, FixedBytes),
    EXIF_FIXED(0x0002, SExifGps, latitude, FixedRationals),
    EXIF_FIXED(0x0003, SExifGps, longitudeRef, FixedBytes),
    EXIF_FIXED(0x0004, SExifGps, longitude, FixedRationals),
    EXIF_FIXED(0x0005, SExifGps, altitudeRef, FixedBytes),
    EXIF_FIXED(0x0006, SExifGps, altitude, FixedRationals),
    EXIF_FIXED(0x0007, SExifGps, timeStamp, FixedRationals),
    EXIF_VALUE(0x0008, SExifGps, satellites, Text),
    EXIF_FIXED(0x0009, SExifGps, status, FixedBytes),
    EXIF_FIXED(0x000A, SExifGps, measureMode, FixedBytes),
    EXIF_FIXED(0x000B, SExifGps, dop, FixedRationals),
    EXIF_FIXED(0x000C, SExifGps, speedRef, FixedBytes),
    EXIF_FIXED(0x000D, SExifGps, speed, FixedRationals),
    EXIF_FIXED(0x000E, SExifGps, trackRef, FixedBytes),
    EXIF_FIXED(0x000F, SExifGps, track, FixedRationals),
    EXIF_FIXED(0x0010, SExifGps, imgDirectionRef, FixedBytes),
    EXIF_FIXED(0x0011, SExifGps, imgDirection, FixedRationals),
    EXIF_VALUE(0x0012, SExifGps, mapDatum, Text),
    EXIF_FIXED(0x0013, SExifGps, destLatitudeRef, FixedBytes),
    EXIF_FIXED(0x0014, SExifGps, destLatitude, FixedRationals),
    EXIF_FIXED(0x0015, SExifGps, destLongitudeRef, FixedBytes),
    EXIF_FIXED(0x0016, SExifGps, destLongitude, FixedRationals),
    EXIF_FIXED(0x0017, SExifGps, destBearingRef, FixedBytes),
    EXIF_FIXED(0x0018, SExifGps, destBearing, FixedRationals),
    EXIF_FIXED(0x0019, SExifGps, destDistanceRef, FixedBytes),
    EXIF_FIXED(0x001A, SExifGps, destDistance, FixedRationals),
    EXIF_VALUE(0x001B, SExifGps, processingMethod, Undefined),
    EXIF_VALUE(0x001C, SExifGps, areaInformation, Undefined),
    EXIF_FIXED(0x001D, SExifGps, dateStamp, FixedBytes),
    EXIF_FIXED(0x001E, SExifGps, differential, FixedShorts),
};

// Only relatedImageFileFormat owns a block, and ReleaseInteropList frees it.
constexpr SExifTagRule kInteropTags[] = {
    EXIF_FIXED(0x0001, SExifInterop, interoperabilityIndex, FixedBytes),
    EXIF_FIXED(0x0002, SExifInterop, interoperabilityVersion, FixedBytes),
    EXIF_VALUE(0x1000, SExifInterop, relatedImageFileFormat, Text),
    EXIF_FIXED(0x1001, SExifInterop, relatedImageWidth, FixedShortOrLong),
    EXIF_FIXED(0x1002, SExifInterop, relatedImageLength, FixedShortOrLong),
};

// Used when the maker note is read as a directory. ReadRawMakerNote fills the same data field
// without this table, and tag 0x03E9 goes to MakerNoteSpecialTags.
constexpr SExifTagRule kMakerNoteTags[] = {
    EXIF_FIXED(0x0001, SExifMakerNote, tag1, FixedShortOrLong),
    EXIF_VALUE(0x0002, SExifMakerNote, tag2, Undefined),
    EXIF_VALUE(0x03E8, SExifMakerNote, data, Undefined),
};

#undef EXIF_FIXED
#undef EXIF_VALUE

void ApplyRule(SExifParse& parse, const SExifEntry& entry, const SExifTagRule& rule,
               uint8_t* record) {
    // The offset is valid only for the record type the table was built from. The handlers keep
    // that pairing, as nothing here can check it.
    uint8_t* slot = record + rule.offset;
    // Formed for every row but used only by the allocating readers. For a fixed slot the pointer
    // is passed to nobody.
    SExifValue* value = reinterpret_cast<SExifValue*>(slot);
    switch (rule.reader) {
    case EExifReader::FixedBytes:
        // The capacity keeps the file's count from writing past the slot: a count of 30 against a
        // capacity of 20 stores 20 values.
        return ReadFixedBytes(parse, entry, rule.capacity, slot);
    case EExifReader::FixedShorts:
        return ReadFixedShorts(parse, entry, rule.capacity, slot);
    case EExifReader::FixedLongs:
        return ReadFixedLongs(parse, entry, rule.capacity, slot);
    case EExifReader::FixedShortOrLong:
        return ReadFixedShortOrLong(parse, entry, rule.capacity, slot);
    case EExifReader::FixedRationals:
        return ReadFixedRationals(parse, entry, rule.capacity, slot);
    case EExifReader::Text:
        return ReadTextValue(parse, entry, value);
    case EExifReader::Undefined:
        return ReadUndefinedValue(parse, entry, value);
    case EExifReader::ShortArray:
        return ReadShortArray(parse, entry, value);
    case EExifReader::LongArray:
        return ReadLongArray(parse, entry, value);
    case EExifReader::ShortOrLongArray:
        return ReadShortOrLongArray(parse, entry, value);
    }
}

// Tags that lead elsewhere; answers true for a tag it took care of.
typedef bool (*SpecialTags)(SExifParse& parse, const SExifEntry& entry, uint8_t* record);

// Locks the record and stores the entry: a special tag first, else through
// the kind's table; tags in neither are skipped.
template <size_t N>
CErrorAutoThrow StoreEntry(SExifParse& parse, const SExifEntry& entry, const KmmAccessor& record,
                           const SExifTagRule (&rules)[N], SpecialTags special) {
    // Exceptions from the lock or a reader become the returned holder, and ForEachEntry stops the
    // directory at the first result that holds an error.
    try {
        // Stays locked while a special tag walks a whole sub-directory, because the parent's field
        // is written through this address after that walk returns.
        CExifLock lock(record, __LINE__);
        // A special tag is finished here even when it stored nothing, so it never falls through to
        // the table.
        if (special && special(parse, entry, lock.Bytes())) {
            return CErrorAutoThrow();
        }
        for (const SExifTagRule& rule : rules) {
            if (rule.tag == entry.tag) {
                ApplyRule(parse, entry, rule, lock.Bytes());
                break;
            }
        }
    } catch (const CKException& caught) {
        return CErrorAutoThrow(caught);
    } catch (const std::bad_alloc&) {
        return CErrorAutoThrow(CKException(ERR_OUT_OF_MEMORY));
    }
    return CErrorAutoThrow();
}

// A directory pointer, followed from its parent only: walks the chain at the
// value field's offset, whatever the entry's count (cameras write pointers
// of count 0), and answers the field's new value, the chain's list (a
// repeated pointer replaces the list before, with all it owns).
uint32_t WalkSubDirectory(SExifParse& parse, const SExifEntry& entry, const SExifIfdKind& kind,
                          uint32_t field) {
    // The new chain is built apart from the field's present list, since WalkIfdChain would
    // otherwise link its records behind the old head.
    KmmAccessor list = KMM_NULL;
    // An offset of 0, which ValueOffset also answers when the value field is not inside, ends the
    // walk at once with an empty list. The set of walked directories belongs to this one call, so
    // two entries pointing at the same directory each build their own records, limited by the
    // budget.
    WalkIfdChain(parse, ValueOffset(parse, entry), list, kind);
    // The old list goes even when the new chain gave no record. The release answers 0, so the
    // assignment below starts from an empty field and does not release the old head twice.
    field = kind.release(field);
    return KmmAssignField(field, list);
}

bool ImageSpecialTags(SExifParse& parse, const SExifEntry& entry, uint8_t* record) {
    SExifImage* image = reinterpret_cast<SExifImage*>(record);
    switch (entry.tag) {
    case 0x8769:
        image->photo = WalkSubDirectory(parse, entry, kPhotoIfd, image->photo);
        return true;
    case 0x8825:
        image->gps = WalkSubDirectory(parse, entry, kGpsIfd, image->gps);
        return true;
    case 0x0201: // the bytes are copied once the directory's entries are all read
        // Means that an offset was given, not that bytes were copied. Until CopyThumbnail
        // succeeds, countOrOffset is an offset from the TIFF header and the block field stays as
        // it was.
        image->thumbnail.present = 1;
        image->thumbnail.countOrOffset = ValueOffset(parse, entry);
        return true;
    default:
        return false;
    }
}

// Copies the thumbnail once both its offset and its length are known, so
// that the two tags may come in either order and the last of each counts.
// Without a copy the slot keeps the offset.
void CopyThumbnail(SExifParse& parse, const KmmAccessor& record) {
    void* address = nullptr;
    CLockAccessor lock(record, &address, kExifSource, __LINE__);
    SExifImage* image = static_cast<SExifImage*>(address);
    // With only one of the two tags there is nothing to copy. The length's flag is set by the
    // table row for 0x0202.
    if (!image || !image->thumbnail.present || !image->thumbnailLength.present) {
        return;
    }
    uint32_t length = image->thumbnailLength.value[0];
    // Both numbers come from the file, so the range is checked before use. In a structure of 1000
    // bytes, offset 900 with length 100 just fits; length 101 gives null and the slot keeps 900.
    const uint8_t* source = parse.bytes.Span(image->thumbnail.countOrOffset, length);
    // A length of 0 passes Span but is refused by the allocation, so an empty thumbnail gets no
    // block.
    KmmAccessor block = source ? AllocExifBlock(parse, length, __LINE__) : KMM_NULL;
    void* copy = nullptr;
    // A range outside the field, a zero length, a spent budget and a failed allocation all leave a
    // null block here, and the one test of the copy's address covers them together with a failed
    // lock.
    CLockAccessor copyLock(block, &copy, kExifSource, __LINE__);
    if (!copy) {
        return;
    }
    std::memcpy(copy, source, length);
    // The bytes are in place before the record takes the block, so a record never refers to a
    // block still to be filled.
    image->thumbnail.block = KmmAssignField(image->thumbnail.block, block);
    // From here the field is a byte count. A non-zero block tells the two meanings apart.
    image->thumbnail.countOrOffset = length;
}

// A maker note stored as undefined bytes: one record holding them all.
uint32_t ReadRawMakerNote(SExifParse& parse, const SExifEntry& entry, uint32_t field) {
    // The block arrives zero-filled, so entries, entryCount and tag2 are already empty and only
    // the fields set below differ. ReleaseMakerNote can therefore free this record like one read
    // from a directory.
    KmmAccessor block = AllocExifGlobalBlock(parse, sizeof(SExifMakerNote), __LINE__);
    void* address = nullptr;
    CLockAccessor lock(block, &address, kExifSource, __LINE__);
    if (!address) {
        // Without a new record the field keeps the maker note it had, unlike WalkSubDirectory,
        // which drops the old list in any case.
        return field;
    }
    SExifMakerNote* note = static_cast<SExifMakerNote*>(address);
    // Makes the record look as if tag 0x0001 had been read with the value 0.
    note->tag1.present = 1;
    note->tag1.value[0] = 0;
    // If the bytes are not inside the field or cannot be allocated, data stays empty and the
    // record is still attached below.
    ReadUndefinedValue(parse, entry, &note->data);
    // The earlier note is released only now that its replacement exists.
    field = ReleaseMakerNote(field);
    return KmmAssignField(field, block);
}

bool PhotoSpecialTags(SExifParse& parse, const SExifEntry& entry, uint8_t* record) {
    SExifPhoto* photo = reinterpret_cast<SExifPhoto*>(record);
    switch (entry.tag) {
    case 0xA005:
        photo->interop = WalkSubDirectory(parse, entry, kInteropIfd, photo->interop);
        return true;
    case 0x927C:
        // The entry's type alone chooses the form: type 7 keeps the bytes uninterpreted, and any
        // other type has its value field taken as the offset of a directory.
        photo->makerNote = entry.type == kTypeUndefined
                               ? ReadRawMakerNote(parse, entry, photo->makerNote)
                               : WalkSubDirectory(parse, entry, kMakerNoteIfd, photo->makerNote);
        return true;
    default:
        return false;
    }
}

bool MakerNoteSpecialTags(SExifParse& parse, const SExifEntry& entry, uint8_t* record) {
    if (entry.tag != 0x03E9) {
        return false;
    }
    // The generic directory is at the value field's offset, whatever the
    // count, as every directory pointer is.
    SExifMakerNote* note = reinterpret_cast<SExifMakerNote*>(record);
    KmmAccessor entries = KMM_NULL;
    uint16_t count = 0;
    // Array and count are set together at the end of a successful read. If the directory is empty,
    // not inside or out of budget, both keep their starting values.
    ReadTagEntries(parse, ValueOffset(parse, entry), entries, count);
    // Needs the old entryCount, which bounds the loop that frees each element's block. Clearing
    // the count first would free the array but leave those blocks behind.
    note->entries = ReleaseTagEntries(note->entries, note->entryCount);
    note->entryCount = 0;
    // The array can exist with a count of 0, when no entry had a readable value. It is still owned
    // by the record, and ReleaseTagEntries frees it by its handle, not by its count.
    if (entries != KMM_NULL) {
        note->entries = KmmAssignField(note->entries, entries);
        note->entryCount = count;
    }
    return true;
}

// The kind's table and special tags are bound in an ordinary function because SExifIfdKind holds a
// plain function pointer of this signature.
CErrorAutoThrow HandleImageTag(SExifParse& parse, const SExifEntry& entry,
                               const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, kImageTags, ImageSpecialTags);
}

CErrorAutoThrow HandlePhotoTag(SExifParse& parse, const SExifEntry& entry,
                               const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, kPhotoTags, PhotoSpecialTags);
}

CErrorAutoThrow HandleGpsTag(SExifParse& parse, const SExifEntry& entry,
                             const KmmAccessor& record) {
    // No GPS tag leads elsewhere, so each entry goes straight to the table.
    return StoreEntry(parse, entry, record, kGpsTags, nullptr);
}

CErrorAutoThrow HandleInteropTag(SExifParse& parse, const SExifEntry& entry,
                                 const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, kInteropTags, nullptr);
}

CErrorAutoThrow HandleMakerNoteTag(SExifParse& parse, const SExifEntry& entry,
                                   const KmmAccessor& record) {
    // The special function deals with the generic directory only; the remaining tags use the
    // table.
    return StoreEntry(parse, entry, record, kMakerNoteTags, MakerNoteSpecialTags);
}

} // namespace

// The one kind with a finish step, which WalkIfdChain runs after the entries and before linking
// the record, so each image record gets its own thumbnail. A chained kind must keep its successor
// in the first four bytes of the record, because LinkRecord reads and writes them there without
// knowing the type.
const SExifIfdKind kImageIfd = {sizeof(SExifImage), HandleImageTag, CopyThumbnail, ReleaseImageList,
                                true};
// The extern declarations in exif_internal.h give these constants external linkage, which a const
// object at namespace scope would not have by itself. A null finish is skipped by the walk.
const SExifIfdKind kPhotoIfd = {sizeof(SExifPhoto), HandlePhotoTag, nullptr, ReleasePhotoList,
                                true};
const SExifIfdKind kGpsIfd = {sizeof(SExifGps), HandleGpsTag, nullptr, ReleaseGpsList, true};
// The release function must belong to the same record type as the size and handler: LinkRecord and
// WalkSubDirectory call it on whatever this kind has built.
const SExifIfdKind kInteropIfd = {sizeof(SExifInterop), HandleInteropTag, nullptr,
                                  ReleaseInteropList, true};
// A maker-note record has no successor field, so its record describes the
// chain's first directory only and the chain is not followed.
const SExifIfdKind kMakerNoteIfd = {sizeof(SExifMakerNote), HandleMakerNoteTag, nullptr,
                                    ReleaseMakerNote, false};
