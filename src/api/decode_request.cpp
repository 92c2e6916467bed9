/*
 * Prepares, runs and closes a single read. The calls go in a fixed order: InitDecodeRequest,
 * AttachDecodeRequest, then a RunDecodeRequest overload, and the conduit's Take methods last. Both
 * overloads end in RunReader, which connects the file, the state and the conduit and turns
 * exceptions from the read into error codes. CRequestConduit steps in at Finish, where it can hold
 * back the coverage plane.
 */
#include "api/decode_request.h"

#include <cstring>
#include <memory>
#include <new>

#include "blend/blend_tables.h"
#include "io/disk_file.h"
#include "platform/global_block.h"
#include "platform/kelvor_error.h"

namespace {

// Copies at most 512 characters; the state's zero byte after the buffer ends
// a longer path there.
void CopyPath(SReaderState& state, const char* path) {
    // strncpy writes no terminator when the path has kMaxPath characters or more, hence the next
    // line.
    std::strncpy(state.path, path, CKFileDisk::kMaxPath);
    state.path[CKFileDisk::kMaxPath] = '\0';
}

// The disk file on the state's path, or null when it cannot be made (the
// reader then refuses the state).
std::unique_ptr<CKFileDisk> CreateDiskFile(const char* path, EDecodePath decodePath) {
    try {
        return std::make_unique<CKFileDisk>(path, decodePath);
    } catch (const CKException&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

} // namespace

CRequestConduit::~CRequestConduit() {
    // Frees a plane that was kept but not taken; after TakeCoverage the member is 0.
    ReleaseBlock(m_coverage);
}

void CRequestConduit::TakeCoverage(HGLOBAL* out) {
    *out = m_coverage;
    m_coverage = 0;
}

KelvorErrorCode CRequestConduit::Finish() {
    SFlattenState& flatten = FlattenState();
    const SImageAttributes* attributes = flatten.attributes;
    if (m_keepCoverage && NeedImage() && flatten.canvas && flatten.coverage && attributes &&
        !flatten.singleLayer && attributes->bitDepth == 24 && attributes->greyscale != 1) {
        // The plane is moved, not copied. Zeroing the flatten state's handle before the base
        // Finish runs keeps the canvas unmixed and leaves the plane with one owner. A plane kept
        // by an earlier Finish is freed first.
        ReleaseBlock(m_coverage);
        m_coverage = flatten.coverage;
        flatten.coverage = 0;
    }
    return CGWReadConduit::Finish();
}

void InitDecodeRequest(SDecodeRequest& request) {
    SFileDescription& description = request.description;
    std::memset(&description, 0, sizeof description);
    description.attributes.size = sizeof(SImageAttributes);
    description.formatInfo.size = sizeof(SFormatInfo);
    description.extendedInfo.size = sizeof(SExtendedInfo);
    description.creatorInfo.size = sizeof(SCreatorInfo);

    std::memset(&request.state, 0, sizeof request.state);
    request.state.size = sizeof(SReaderState);
    request.state.decodePath = DefaultDecodePath();
    // The state now points into this very request, so a copied or moved request would still refer
    // to the old conduit.
    request.state.table = request.conduit.Conduit();
}

KelvorErrorCode AttachDecodeRequest(SDecodeRequest& request, EDecodeMode mode, bool exifWanted) {
    CGWReadConduit& conduit = request.conduit;
    SFileDescription* description = &request.description;
    switch (mode) {
    case EDecodeMode::kImage:
        return conduit.AttachForImage(description);
    case EDecodeMode::kFrame:
        return conduit.AttachForFrame(description);
    case EDecodeMode::kThumbnail:
        return conduit.AttachForThumbnail(description);
    case EDecodeMode::kFileInfo:
        return conduit.AttachForFileInfo(description, exifWanted ? 1 : 0);
    }
    // Reached only with a mode outside the four enumerators.
    return ERR_BAD_PARAMETER;
}

KelvorErrorCode RunReader(CGWReadConduit& conduit, SReaderState& state, vcKFile* file,
                          VHostDecoder* decoder, EBlockPause pause) {
    state.file = file;
    conduit.UseDecodePath(state.decodePath);
    BuildBlendTables();
    KelvorErrorCode result;
    // Finish stands inside the try too, so an exception from it is handled like one from the
    // reader.
    try {
        result = ReadQvxFile(&state, decoder, pause);
        if (result == ERR_NONE) {
            result = conduit.Finish();
        }
    } catch (...) {
        result = CaughtErrorCode();
    }
    // Covers a failed Finish after a good read as well, so no half-finished picture stays in the
    // conduit.
    if (result != ERR_NONE) {
        conduit.ReleaseAll();
    }
    // The file may be gone once this returns: the path overload destroys its disk file, and the
    // state would keep a dangling pointer.
    state.file = nullptr;
    return result;
}

KelvorErrorCode RunDecodeRequest(SDecodeRequest& request, vcKFile* file, VHostDecoder* decoder,
                                 EBlockPause pause) {
    // The same word goes to the description and to the conduit, and both must have it before the
    // reader starts.
    request.description.formatInfo.options = kDecodeOptions;
    request.conduit.SetFormatOptions(kDecodeOptions);
    return RunReader(request.conduit, request.state, file, decoder, pause);
}

KelvorErrorCode RunDecodeRequest(SDecodeRequest& request, const char* path, VHostDecoder* decoder,
                                 EBlockPause pause) {
    // strncpy must not be given null, so a null path is replaced first.
    CopyPath(request.state, path ? path : "");
    // Opened from the state's copy, so the file used is the one the shortened path names.
    std::unique_ptr<CKFileDisk> file = CreateDiskFile(request.state.path, request.state.decodePath);
    return RunDecodeRequest(request, file.get(), decoder, pause);
}
