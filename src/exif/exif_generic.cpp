// The generic directory of a maker note: every entry kept by its type, as an
// array of SExifTagEntry. No next link is followed.
#include <new>

#include "exif/exif_internal.h"

namespace {

const char kEntryName[] = "UNDEFINED";

// The values of one entry by its type: how many numbers of how many bytes.
// False for a type the directory does not know.
bool ValueShape(const SExifEntry& entry, uint64_t& values, uint32_t& width) {
    switch (entry.type) {
    case 1:
    case 2:
    case 6:
    case 7:
        values = entry.count, width = 1;
        return true;
    case 3:
    case 8:
        values = entry.count, width = 2;
        return true;
    case 4:
    case 9:
        values = entry.count, width = 4;
        return true;
    case 5:
    case 10: // numerator and denominator
        values = uint64_t(entry.count) * 2, width = 4;
        return true;
    default:
        return false;
    }
}

// Fills the element with the entry's values; false when nothing was stored.
bool ReadElement(SExifParse& parse, const SExifEntry& entry, SExifTagEntry* element) {
    uint64_t values = 0;
    uint32_t width = 0;
    if (!ValueShape(entry, values, width)) {
        return false;
    }
    KmmAccessor block = ReadValueBlock(parse, entry, values, width);
    if (block == KMM_NULL) {
        return false;
    }
    element->reserved = 0;
    std::memcpy(element->name, kEntryName, sizeof kEntryName);
    element->tag = entry.tag;
    element->block = KmmAssignField(element->block, block);
    element->size = uint32_t(values * width);
    element->type = entry.type;
    element->count = entry.count;
    return true;
}

} // namespace

CErrorAutoThrow ReadTagEntries(SExifParse& parse, uint32_t ifd, KmmAccessor& output,
                               uint16_t& count) {
    try {
        const uint8_t* head = ifd == 0 ? nullptr : parse.bytes.Span(ifd, 2);
        if (!head) {
            return CErrorAutoThrow();
        }
        uint32_t entries = EntriesInside(parse, ifd, parse.bytes.U16(head));
        if (entries == 0 || parse.directoriesLeft == 0) {
            return CErrorAutoThrow();
        }
        --parse.directoriesLeft;
        KmmAccessor array =
            AllocExifGlobalBlock(parse, uint64_t(entries) * sizeof(SExifTagEntry), __LINE__);
        if (array == KMM_NULL) {
            RaiseError(ERR_OUT_OF_MEMORY);
        }
        CExifLock lock(array, __LINE__);
        SExifTagEntry* elements = reinterpret_cast<SExifTagEntry*>(lock.Bytes());
        uint16_t stored = 0;
        for (uint32_t i = 0; i < entries && parse.entriesLeft > 0; ++i) {
            --parse.entriesLeft;
            if (ReadElement(parse, EntryAt(parse, ifd, i), &elements[stored])) {
                ++stored;
            }
        }
        output = array;
        count = stored;
    } catch (const CKException& caught) {
        return CErrorAutoThrow(caught);
    } catch (const std::bad_alloc&) {
        return CErrorAutoThrow(CKException(ERR_OUT_OF_MEMORY));
    }
    return CErrorAutoThrow();
}
