// Release of a parsed-EXIF tree: every record releases the blocks its fields
// hold, then itself. A record is read only when its block is at least the
// record's size, so a damaged tree is never read past its blocks.
#include <algorithm>
#include <new>

#include "exif/exif_internal.h"
#include "platform/global_block.h"

namespace {

void ReleaseValue(SExifValue* value) {
    if (value->block != 0) {
        value->count = 0;
        value->block = KmmReleaseField(value->block);
        value->present = 0;
    }
}

void ReleaseThumbnail(SExifThumbnail* thumbnail) {
    if (thumbnail->block != 0) {
        thumbnail->countOrOffset = 0;
        thumbnail->block = KmmReleaseField(thumbnail->block);
        thumbnail->present = 0;
    }
}

size_t BlockSize(uint32_t handle) {
    return GlobalSize(HandleFromValue(handle));
}

// Releases one record of `TRecord` held by `field` after `releaseOwned` has
// released what it owns; answers the successor that the record held (its
// reference now the caller's), or 0.
template <class TRecord, class TOwned> uint32_t ReleaseRecord(uint32_t field, TOwned releaseOwned) {
    uint32_t successor = 0;
    if (BlockSize(field) >= sizeof(TRecord)) {
        // Locked by its handle: a release takes no reference, so that it
        // needs no memory.
        CLockedBlock lock(HandleFromValue(field));
        if (lock.Data()) {
            successor = releaseOwned(reinterpret_cast<TRecord*>(lock.Data()));
        }
    }
    KmmReleaseField(field);
    return successor;
}

// Releases a list record by record.
template <class TRecord, class TOwned> uint32_t ReleaseList(uint32_t list, TOwned releaseOwned) {
    while (list != 0) {
        list = ReleaseRecord<TRecord>(list, [&](TRecord* record) {
            uint32_t successor = record->next;
            record->next = 0;
            releaseOwned(record);
            return successor;
        });
    }
    return 0;
}

} // namespace

uint32_t ReleaseImageList(uint32_t list) {
    return ReleaseList<SExifImage>(list, [](SExifImage* image) {
        ReleaseValue(&image->imageDescription);
        ReleaseValue(&image->make);
        ReleaseValue(&image->model);
        ReleaseValue(&image->software);
        ReleaseValue(&image->artist);
        ReleaseValue(&image->copyright);
        ReleaseValue(&image->tagFFFE);
        ReleaseValue(&image->stripOffsets);
        ReleaseValue(&image->stripByteCounts);
        ReleaseValue(&image->transferFunction);
        ReleaseThumbnail(&image->thumbnail);
        image->photo = ReleasePhotoList(image->photo);
        image->gps = ReleaseGpsList(image->gps);
    });
}

uint32_t ReleasePhotoList(uint32_t list) {
    return ReleaseList<SExifPhoto>(list, [](SExifPhoto* photo) {
        photo->interop = ReleaseInteropList(photo->interop);
        photo->makerNote = ReleaseMakerNote(photo->makerNote);
        ReleaseValue(&photo->userComment);
        ReleaseValue(&photo->subSecTime);
        ReleaseValue(&photo->subSecTimeOriginal);
        ReleaseValue(&photo->subSecTimeDigitized);
        ReleaseValue(&photo->spectralSensitivity);
        ReleaseValue(&photo->isoSpeedRatings);
        ReleaseValue(&photo->oecf);
        ReleaseValue(&photo->subjectArea);
        ReleaseValue(&photo->spatialFrequencyResponse);
        ReleaseValue(&photo->cfaPattern);
        ReleaseValue(&photo->deviceSettingDescription);
    });
}

uint32_t ReleaseGpsList(uint32_t list) {
    return ReleaseList<SExifGps>(list, [](SExifGps* gps) {
        ReleaseValue(&gps->satellites);
        ReleaseValue(&gps->mapDatum);
        ReleaseValue(&gps->processingMethod);
        ReleaseValue(&gps->areaInformation);
    });
}

uint32_t ReleaseInteropList(uint32_t list) {
    return ReleaseList<SExifInterop>(
        list, [](SExifInterop* interop) { ReleaseValue(&interop->relatedImageFileFormat); });
}

uint32_t ReleaseMakerNote(uint32_t makerNote) {
    if (makerNote != 0) {
        ReleaseRecord<SExifMakerNote>(makerNote, [](SExifMakerNote* note) {
            note->entries = ReleaseTagEntries(note->entries, note->entryCount);
            note->entryCount = 0;
            note->tag1.present = 0;
            ReleaseValue(&note->tag2);
            ReleaseValue(&note->data);
            return uint32_t(0);
        });
    }
    return 0;
}

uint32_t ReleaseTagEntries(uint32_t entries, uint32_t count) {
    if (entries == 0) {
        return 0;
    }
    // The array goes even when no element was stored in it.
    count = uint32_t(std::min<size_t>(count, BlockSize(entries) / sizeof(SExifTagEntry)));
    {
        CLockedBlock lock(HandleFromValue(entries));
        SExifTagEntry* elements = reinterpret_cast<SExifTagEntry*>(lock.Data());
        for (uint32_t i = 0; elements && i < count; ++i) {
            elements[i].block = KmmReleaseField(elements[i].block);
        }
    }
    return KmmReleaseField(entries);
}

KelvorErrorCode ReleaseExif(HGLOBAL* handle) {
    if (!handle || HandleValue(*handle) == 0) {
        return ERR_NONE;
    }
    uint32_t head = HandleValue(*handle);
    try {
        KmmAccessor attached = _KMM_AttachWinHandleEX(*handle, true, 0, kExifSource, __LINE__);
        head = KmmAssignField(0, attached);
    } catch (const std::bad_alloc&) {
        // No count could be kept for the head: a handle the accessors do not
        // know already stands for its one owned reference.
    }
    ReleaseImageList(head);
    *handle = HandleFromValue(0);
    return ERR_NONE;
}
