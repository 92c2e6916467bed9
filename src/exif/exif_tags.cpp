// The five directory kinds: the handlers that store one entry through the
// kind's tag table (gwqvx/exif_tags.hpp: which record slot a tag fills, and
// its type), and the tags that lead elsewhere (sub-directories, the
// thumbnail, the maker note).
#include <cstddef>
#include <type_traits>

#include "exif/exif_internal.h"
#include "gwqvx/exif_tags.hpp"

namespace {

using gwqvx::EExifTagType;
using gwqvx::SExifTag;

// Stores the entry in the tag's slot, by the slot's type.
void ApplyTag(SExifParse& parse, const SExifEntry& entry, const SExifTag& tag, uint8_t* record) {
    uint8_t* slot = record + tag.offset;
    SExifValue* value = reinterpret_cast<SExifValue*>(slot);
    switch (tag.type) {
    case EExifTagType::Ascii:
    case EExifTagType::Byte:
    case EExifTagType::Version:
        return ReadFixedBytes(parse, entry, tag.capacity, slot);
    case EExifTagType::Short:
        return ReadFixedShorts(parse, entry, tag.capacity, slot);
    case EExifTagType::Long:
        return ReadFixedLongs(parse, entry, tag.capacity, slot);
    case EExifTagType::ShortOrLong:
        return ReadFixedShortOrLong(parse, entry, tag.capacity, slot);
    case EExifTagType::Rational:
    case EExifTagType::SignedRational:
        return ReadFixedRationals(parse, entry, tag.capacity, slot);
    case EExifTagType::AsciiValue:
        return ReadTextValue(parse, entry, value);
    case EExifTagType::UndefinedValue:
    case EExifTagType::CommentValue:
        return ReadUndefinedValue(parse, entry, value);
    case EExifTagType::ShortArray:
        return ReadShortArray(parse, entry, value);
    case EExifTagType::ShortOrLongArray:
        return ReadShortOrLongArray(parse, entry, value);
    }
}

// Tags that lead elsewhere; answers true for a tag it took care of.
typedef bool (*SpecialTags)(SExifParse& parse, const SExifEntry& entry, uint8_t* record);

// Locks the record and stores the entry: a special tag first, else through
// the kind's table; tags in neither are skipped.
template <size_t N>
CErrorAutoThrow StoreEntry(SExifParse& parse, const SExifEntry& entry, const KmmAccessor& record,
                           const SExifTag (&tags)[N], SpecialTags special) {
    try {
        CExifLock lock(record, __LINE__);
        if (special && special(parse, entry, lock.Bytes())) {
            return CErrorAutoThrow();
        }
        for (const SExifTag& tag : tags) {
            if (tag.id == entry.tag) {
                ApplyTag(parse, entry, tag, lock.Bytes());
                break;
            }
        }
    } catch (...) {
        return CErrorAutoThrow(CKException(CaughtErrorCode()));
    }
    return CErrorAutoThrow();
}

// A directory pointer, followed from its parent only: walks the chain at the
// value field's offset, whatever the entry's count (cameras write pointers
// of count 0), and answers the field's new value, the chain's list (a
// repeated pointer replaces the list before, with all it owns).
uint32_t WalkSubDirectory(SExifParse& parse, const SExifEntry& entry, const SExifIfdKind& kind,
                          uint32_t field) {
    KmmAccessor list = KMM_NULL;
    WalkIfdChain(parse, ValueOffset(parse, entry), list, kind);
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
    if (!image || !image->thumbnail.present || !image->thumbnailLength.present) {
        return;
    }
    uint32_t length = image->thumbnailLength.value[0];
    const uint8_t* source = parse.bytes.Span(image->thumbnail.countOrOffset, length);
    KmmAccessor block = source ? AllocExifBlock(parse, length, __LINE__) : KMM_NULL;
    void* copy = nullptr;
    CLockAccessor copyLock(block, &copy, kExifSource, __LINE__);
    if (!copy) {
        return;
    }
    std::memcpy(copy, source, length);
    image->thumbnail.block = KmmAssignField(image->thumbnail.block, block);
    image->thumbnail.countOrOffset = length;
}

// A maker note stored as undefined bytes: one record holding them all.
uint32_t ReadRawMakerNote(SExifParse& parse, const SExifEntry& entry, uint32_t field) {
    KmmAccessor block = AllocExifGlobalBlock(parse, sizeof(SExifMakerNote), __LINE__);
    void* address = nullptr;
    CLockAccessor lock(block, &address, kExifSource, __LINE__);
    if (!address) {
        return field;
    }
    SExifMakerNote* note = static_cast<SExifMakerNote*>(address);
    note->tag1.present = 1;
    note->tag1.value[0] = 0;
    ReadUndefinedValue(parse, entry, &note->data);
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
    ReadTagEntries(parse, ValueOffset(parse, entry), entries, count);
    note->entries = ReleaseTagEntries(note->entries, note->entryCount);
    note->entryCount = 0;
    if (entries != KMM_NULL) {
        note->entries = KmmAssignField(note->entries, entries);
        note->entryCount = count;
    }
    return true;
}

CErrorAutoThrow HandleImageTag(SExifParse& parse, const SExifEntry& entry,
                               const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, gwqvx::kExifImageTags, ImageSpecialTags);
}

CErrorAutoThrow HandlePhotoTag(SExifParse& parse, const SExifEntry& entry,
                               const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, gwqvx::kExifPhotoTags, PhotoSpecialTags);
}

CErrorAutoThrow HandleGpsTag(SExifParse& parse, const SExifEntry& entry,
                             const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, gwqvx::kExifGpsTags, nullptr);
}

CErrorAutoThrow HandleInteropTag(SExifParse& parse, const SExifEntry& entry,
                                 const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, gwqvx::kExifInteropTags, nullptr);
}

CErrorAutoThrow HandleMakerNoteTag(SExifParse& parse, const SExifEntry& entry,
                                   const KmmAccessor& record) {
    return StoreEntry(parse, entry, record, gwqvx::kExifMakerNoteTags, MakerNoteSpecialTags);
}

} // namespace

const SExifIfdKind kImageIfd = {sizeof(SExifImage), HandleImageTag, CopyThumbnail, ReleaseImageList,
                                true};
const SExifIfdKind kPhotoIfd = {sizeof(SExifPhoto), HandlePhotoTag, nullptr, ReleasePhotoList,
                                true};
const SExifIfdKind kGpsIfd = {sizeof(SExifGps), HandleGpsTag, nullptr, ReleaseGpsList, true};
const SExifIfdKind kInteropIfd = {sizeof(SExifInterop), HandleInteropTag, nullptr,
                                  ReleaseInteropList, true};
// A maker-note record has no successor field, so its record describes the
// chain's first directory only and the chain is not followed.
const SExifIfdKind kMakerNoteIfd = {sizeof(SExifMakerNote), HandleMakerNoteTag, nullptr,
                                    ReleaseMakerNote, false};
