/*
 * Plays the receiving side of a read. An operation first stores its arguments, then Respond runs
 * the test's hook and looks up the configured code, and last the delivered handles go through
 * Take, which keeps or frees them. That order matters: the stored copy shows the handles as
 * delivered, and the hook runs while they are still alive. Queries follow the same path through
 * Answer and deliver no handles.
 */
#include "support/recording_conduit.h"

#include "exif/exif.h"

namespace qvxtest {

namespace {

uint64_t Value(HGLOBAL handle) {
    return HandleValue(handle);
}

// A shape's entry block and do-not-release flag, by shape type.
bool ShapeEntryBlock(const SShapeInfo& shape, uint32_t* blockOffset, uint32_t* keepOffset) {
    if (shape.type == 1) {
        *blockOffset = kShapeType1EntryBlock;
        *keepOffset = kShapeType1KeepEntries;
        return true;
    }
    if (shape.type >= 2 && shape.type <= 4) {
        *blockOffset = kShapeOtherEntryBlock;
        *keepOffset = kShapeOtherKeepEntries;
        return true;
    }
    // Other shape types leave both offsets unset, so a caller may read them only after true.
    return false;
}

} // namespace

CRecordingConduit::~CRecordingConduit() {
    for (HGLOBAL handle : m_kept) {
        GlobalFree(handle);
    }
    // EXIF handles sit in a list of their own because they go back through ReleaseExif, not
    // GlobalFree.
    for (HGLOBAL exif : m_keptExif) {
        ReleaseExif(&exif);
    }
}

std::vector<std::string> CRecordingConduit::Names() const {
    std::vector<std::string> names;
    for (const SConduitCall& call : m_calls) {
        names.push_back(call.name);
    }
    return names;
}

size_t CRecordingConduit::Count(const std::string& name) const {
    size_t count = 0;
    for (const SConduitCall& call : m_calls) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}

const SConduitCall* CRecordingConduit::Find(const std::string& name, size_t nth) const {
    for (const SConduitCall& call : m_calls) {
        // The name is tested first, so nth counts down on matches only: with nth = 1 the first
        // match is passed over and the second returned. The pointer leads into m_calls and holds
        // until another call is recorded or the calls are cleared.
        if (call.name == name && nth-- == 0) {
            return &call;
        }
    }
    return nullptr;
}

// The reference lasts only until the next call is recorded, since push_back may move the vector.
// Callers finish filling it before they run the hook.
SConduitCall& CRecordingConduit::Record(const char* name) {
    m_calls.push_back(SConduitCall{name, {}, {}, {}});
    return m_calls.back();
}

void CRecordingConduit::RunHook() {
    if (m_hook) {
        SConduitCall call = m_calls.back(); // the hook may record more calls
        m_hook(call);
    }
}

KelvorErrorCode CRecordingConduit::Respond() {
    // The name is copied before the hook runs, because the hook may record calls and change what
    // back() is. The lookup comes after the hook, so a code set there already counts for this
    // call.
    std::string name = m_calls.back().name;
    RunHook();
    auto found = m_codes.find(name);
    return found == m_codes.end() ? ERR_NONE : found->second;
}

uint8_t CRecordingConduit::Answer() {
    std::string name = m_calls.back().name;
    RunHook();
    // Looked up after the hook, as in Respond; a query without a configured answer gets 0, which
    // is no.
    auto found = m_answers.find(name);
    return found == m_answers.end() ? 0 : found->second;
}

uint8_t CRecordingConduit::Query(const char* name) {
    Record(name);
    return Answer();
}

KelvorErrorCode CRecordingConduit::Values(const char* name, std::vector<uint64_t> values) {
    Record(name).values = std::move(values);
    return Respond();
}

HGLOBAL CRecordingConduit::Take(HGLOBAL handle) {
    // A zero handle means no bitmap was delivered, so it is neither kept nor freed.
    if (HandleValue(handle) != 0) {
        if (m_keep) {
            m_kept.push_back(handle);
        } else {
            GlobalFree(handle);
        }
    }
    return HandleFromValue(0);
}

KelvorErrorCode CRecordingConduit::GetFormatValue(uint32_t* out) {
    // Copies what `out` holds on entry; nothing is written back, so the caller's value stays as it
    // was.
    Record("GetFormatValue", out);
    return Respond();
}

KelvorErrorCode CRecordingConduit::PutImageAttributes(const SImageAttributes* attributes) {
    Record("PutImageAttributes", attributes);
    return Respond();
}

KelvorErrorCode CRecordingConduit::PutExtendedInfo(const SExtendedInfo* info) {
    Record("PutExtendedInfo", info);
    return Respond();
}

KelvorErrorCode CRecordingConduit::PutCreatorInfo(const SCreatorInfo* info) {
    Record("PutCreatorInfo", info);
    return Respond();
}

KelvorErrorCode CRecordingConduit::PutExifData(HGLOBAL* exif) {
    SConduitCall& call = Record("PutExifData");
    if (exif) {
        // Stored before Respond: the hook may record calls, after which `call` may no longer be
        // valid.
        call.values.push_back(Value(*exif));
    }
    KelvorErrorCode code = Respond();
    // The handle is taken over whatever code is answered. When kept, the caller's copy is zeroed
    // so that only the destructor releases it.
    if (exif && HandleValue(*exif) != 0) {
        if (m_keep) {
            m_keptExif.push_back(*exif);
            *exif = HandleFromValue(0);
        } else {
            ReleaseExif(exif);
        }
    }
    return code;
}

KelvorErrorCode CRecordingConduit::PutFormatInfo(const SFormatInfo* info) {
    Record("PutFormatInfo", info);
    return Respond();
}

KelvorErrorCode CRecordingConduit::SetFormatOptions(uint32_t value) {
    return Values("SetFormatOptions", {value});
}

KelvorErrorCode CRecordingConduit::PutPalette(const SPaletteInfo* palette) {
    Record("PutPalette", palette);
    KelvorErrorCode code = Respond();
    if (palette) {
        // The record is const, so the zero handle from Take is dropped and `entries` keeps its old
        // value in the caller's record.
        Take(palette->entries);
    }
    return code;
}

KelvorErrorCode CRecordingConduit::PutSelection(SSelectionInfo* selection) {
    Record("PutSelection", selection);
    KelvorErrorCode code = Respond();
    if (selection) {
        selection->plane = Take(selection->plane);
    }
    return code;
}

KelvorErrorCode CRecordingConduit::PutLayer(SLayerInfo* layer) {
    Record("PutLayer", layer);
    KelvorErrorCode code = Respond();
    if (layer) {
        // Each handle is replaced by zero, so the caller's record no longer refers to a bitmap
        // that has been freed or is now owned here. This happens for error codes too.
        layer->image = Take(layer->image);
        layer->transparency = Take(layer->transparency);
        layer->mask = Take(layer->mask);
        layer->additional = Take(layer->additional);
    }
    return code;
}

KelvorErrorCode CRecordingConduit::Bitmaps(const char* name, std::vector<HGLOBAL> handles) {
    std::vector<uint64_t> values;
    for (HGLOBAL handle : handles) {
        // Zero handles are recorded as well, so a position in `values` matches the argument: for
        // PutCompositeWithAlpha, values[1] is the transparency even when there is none.
        values.push_back(Value(handle));
    }
    KelvorErrorCode code = Values(name, std::move(values));
    for (HGLOBAL handle : handles) {
        Take(handle);
    }
    return code;
}

KelvorErrorCode CRecordingConduit::PutComposite(HGLOBAL image) {
    return Bitmaps("PutComposite", {image});
}

KelvorErrorCode CRecordingConduit::PutCompositeWithAlpha(HGLOBAL image, HGLOBAL transparency) {
    return Bitmaps("PutCompositeWithAlpha", {image, transparency});
}

KelvorErrorCode CRecordingConduit::PutImage(HGLOBAL image) {
    return Bitmaps("PutImage", {image});
}

KelvorErrorCode CRecordingConduit::PutImageWithAlpha(HGLOBAL image, HGLOBAL second) {
    return Bitmaps("PutImageWithAlpha", {image, second});
}

KelvorErrorCode CRecordingConduit::PutShape(SShapeInfo* shape) {
    Record("PutShape", shape);
    KelvorErrorCode code = Respond();
    uint32_t blockOffset;
    uint32_t keepOffset;
    // The order of the tests matters: the offsets have values only once ShapeEntryBlock has
    // answered true. A nonzero keep byte means the entry block is not the receiver's to release.
    if (shape && ShapeEntryBlock(*shape, &blockOffset, &keepOffset) &&
        shape->payload[keepOffset] == 0) {
        uint32_t value;
        // The payload is plain bytes, so the 32-bit handle value is copied out rather than read
        // through a cast pointer.
        std::memcpy(&value, shape->payload + blockOffset, sizeof value);
        Take(HandleFromValue(value));
    }
    return code;
}

KelvorErrorCode CRecordingConduit::GetThumbnailSize(SImageSize* size) {
    Record("GetThumbnailSize", size);
    return Respond();
}

uint8_t CRecordingConduit::AcceptThumbnail(const SImageSize* thumbnail, const SImageSize* image) {
    // The only query here with arguments: it fills the second record by hand and ends in Answer,
    // so its result comes from SetAnswer and not SetCode.
    SConduitCall& call = Record("AcceptThumbnail", thumbnail);
    if (image) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(image);
        call.record2.assign(bytes, bytes + sizeof *image);
    }
    return Answer();
}

KelvorErrorCode CRecordingConduit::PutThumbnail(SBitmapPair* pair) {
    Record("PutThumbnail", pair);
    KelvorErrorCode code = Respond();
    if (pair) {
        pair->image = Take(pair->image);
        pair->transparency = Take(pair->transparency);
    }
    return code;
}

KelvorErrorCode CRecordingConduit::BeginAlphaChannels(uint32_t count) {
    return Values("BeginAlphaChannels", {count});
}

KelvorErrorCode CRecordingConduit::PutAlphaChannel(SAlphaChannelInfo* channel) {
    Record("PutAlphaChannel", channel);
    KelvorErrorCode code = Respond();
    if (channel) {
        channel->plane = Take(channel->plane);
    }
    return code;
}

KelvorErrorCode CRecordingConduit::GetFormatInfo(SFormatInfo* out) {
    Record("GetFormatInfo", out);
    return Respond();
}

KelvorErrorCode CRecordingConduit::GetFormatOptions(uint32_t* out) {
    Record("GetFormatOptions", out);
    return Respond();
}

} // namespace qvxtest
