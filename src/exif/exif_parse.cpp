// ParseExif and the walk over chains of directories.
//
// Every read goes through the bounded view of the field's bytes: a directory
// whose count is not inside ends its chain, entries past the end of the field
// are dropped, and a next link that is not inside ends the chain. A chain
// that comes back to a directory it has walked ends there, and the whole
// parse walks a bounded number of directories and entries and allocates a
// bounded number of bytes, so that no field can make it loop, run long or
// take memory without bound.
#include <algorithm>
#include <new>
#include <unordered_set>

#include "exif/exif_internal.h"

const char kExifSource[] = "ExifRead";

namespace {

const uint8_t kPreamble[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint32_t kTiffHeaderAt = 6;

// Far above what any camera writes (a few dozen directories and a few
// thousand entries), far below what would take noticeable time.
constexpr uint32_t kMaxDirectories = 4096;
constexpr uint32_t kMaxEntries = 1u << 18;
// Records, values and thumbnails together: the copies of a real field never
// add up to more than the field itself and a few records.
constexpr uint64_t kSpareBytes = uint64_t(16) << 20;
constexpr uint64_t kBytesPerFieldByte = 4;

bool IsBigEndian(const uint8_t* tiff) {
    return tiff[0] == 'M' && tiff[1] == 'M' && tiff[2] == 0x00 && tiff[3] == 0x2A;
}

// Makes `record` the list's head, or the head's successor in place of the one
// before (which is released with all it owns).
void LinkRecord(KmmAccessor& list, const KmmAccessor& record, const SExifIfdKind& kind) {
    if (list == KMM_NULL) {
        list = record;
        return;
    }
    try {
        CExifLock head(list, __LINE__);
        uint32_t successor = kind.release(LoadU32(head.Bytes()));
        StoreU32(head.Bytes(), KmmAssignField(successor, record));
    } catch (...) {
        kind.release(KmmAssignField(0, record)); // what the record owns goes with it
        throw;
    }
}

KmmAccessor AllocCharged(SExifParse& parse, uint64_t size, bool global, int line) {
    if (size == 0 || size > parse.bytesLeft) {
        return KMM_NULL;
    }
    parse.bytesLeft -= size;
    if (global) {
        return _KMM_GlobalAlloc(GHND, SIZE_T(size), kExifSource, line);
    }
    return _KMM_AllocEX(SIZE_T(size), true, KMM_MEM_DEFAULT, kExifSource, line);
}

} // namespace

uint32_t EntriesInside(const SExifParse& parse, uint32_t ifd, uint32_t declared) {
    uint64_t start = uint64_t(ifd) + 2;
    if (start > parse.bytes.Size()) {
        return 0;
    }
    return uint32_t(std::min<uint64_t>(declared, (parse.bytes.Size() - start) / kEntryBytes));
}

SExifEntry EntryAt(const SExifParse& parse, uint32_t ifd, uint32_t index) {
    uint64_t at = uint64_t(ifd) + 2 + uint64_t(index) * kEntryBytes;
    const uint8_t* bytes = parse.bytes.Span(at, kEntryBytes);
    if (!bytes) {
        return SExifEntry{0, 0, 0, 0}; // count 0: every reader leaves it
    }
    return SExifEntry{parse.bytes.U16(bytes), parse.bytes.U16(bytes + 2),
                      parse.bytes.U32(bytes + 4), uint32_t(at + 8)};
}

KmmAccessor AllocExifBlock(SExifParse& parse, uint64_t size, int line) {
    return AllocCharged(parse, size, false, line);
}

KmmAccessor AllocExifGlobalBlock(SExifParse& parse, uint64_t size, int line) {
    return AllocCharged(parse, size, true, line);
}

CErrorAutoThrow ForEachEntry(SExifParse& parse, uint32_t ifd, uint32_t count,
                             const KmmAccessor& record, ExifTagHandler handler) {
    if (record == KMM_NULL || !handler) {
        return CErrorAutoThrow();
    }
    try {
        for (uint32_t i = 0; i < count && parse.entriesLeft > 0; ++i) {
            --parse.entriesLeft;
            CErrorAutoThrow result = handler(parse, EntryAt(parse, ifd, i), record);
            if (result.Holds()) {
                return result;
            }
        }
    } catch (const CKException& caught) {
        return CErrorAutoThrow(caught);
    } catch (const std::bad_alloc&) {
        return CErrorAutoThrow(CKException(ERR_OUT_OF_MEMORY));
    }
    return CErrorAutoThrow();
}

CErrorAutoThrow WalkIfdChain(SExifParse& parse, uint32_t ifd, KmmAccessor& list,
                             const SExifIfdKind& kind) {
    try {
        std::unordered_set<uint32_t> walked;
        while (ifd != 0 && parse.directoriesLeft > 0 && walked.insert(ifd).second) {
            --parse.directoriesLeft;
            const uint8_t* head = parse.bytes.Span(ifd, 2);
            if (!head) {
                break;
            }
            uint32_t declared = parse.bytes.U16(head);
            uint32_t entries = EntriesInside(parse, ifd, declared);
            if (entries > 0) {
                KmmAccessor record = AllocExifBlock(parse, kind.recordSize, __LINE__);
                if (record != KMM_NULL) {
                    ForEachEntry(parse, ifd, entries, record, kind.handler);
                    if (kind.finish) {
                        kind.finish(parse, record);
                    }
                    LinkRecord(list, record, kind);
                }
            }
            if (!kind.chained) {
                break;
            }
            // Past the end (a cut directory or a bad link) reads as 0.
            ifd = parse.bytes.U32At(uint64_t(ifd) + 2 + uint64_t(declared) * kEntryBytes);
        }
    } catch (const CKException& caught) {
        return CErrorAutoThrow(caught);
    } catch (const std::bad_alloc&) {
        return CErrorAutoThrow(CKException(ERR_OUT_OF_MEMORY));
    }
    return CErrorAutoThrow();
}

CErrorAutoThrow ParseExif(const KmmAccessor& field, KmmAccessor& output) {
    try {
        if (field == KMM_NULL) {
            return CErrorAutoThrow();
        }
        CExifLock lock(field, __LINE__);
        uint64_t size = GlobalSize(HandleFromValue(field.Value()));
        const uint8_t* data = lock.Bytes();
        if (size < kTiffHeaderAt + 8 || std::memcmp(data, kPreamble, sizeof kPreamble) != 0) {
            return CErrorAutoThrow();
        }
        const uint8_t* tiff = data + kTiffHeaderAt;
        uint32_t tiffSize = uint32_t(std::min<uint64_t>(size - kTiffHeaderAt, UINT32_MAX));
        SExifParse parse{CExifBytes(tiff, tiffSize, IsBigEndian(tiff)), kMaxDirectories,
                         kMaxEntries, kSpareBytes + kBytesPerFieldByte * size};
        uint32_t ifd0 = parse.bytes.U32At(4);
        if (ifd0 == 0) {
            return CErrorAutoThrow();
        }
        KmmAccessor list = KMM_NULL;
        WalkIfdChain(parse, ifd0, list, kImageIfd);
        if (list != KMM_NULL) {
            output = list;
        }
    } catch (const CKException& caught) {
        return CErrorAutoThrow(caught);
    } catch (const std::bad_alloc&) {
        return CErrorAutoThrow(CKException(ERR_OUT_OF_MEMORY));
    }
    return CErrorAutoThrow();
}
