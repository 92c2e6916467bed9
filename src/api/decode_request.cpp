#include "api/decode_request.h"

#include <cstring>
#include <memory>
#include <new>

#include "blend/blend_tables.h"
#include "io/disk_file.h"
#include "platform/kelvor_error.h"

namespace {

// Copies at most 512 characters; the state's zero byte after the buffer ends
// a longer path there.
void CopyPath(SReaderState& state, const char* path) {
    std::strncpy(state.path, path, CKFileDisk::kMaxPath);
    state.path[CKFileDisk::kMaxPath] = '\0';
}

// The disk file on the state's path, or null when it cannot be made (the
// reader then refuses the state).
std::unique_ptr<CKFileDisk> CreateDiskFile(const char* path) {
    try {
        return std::make_unique<CKFileDisk>(path);
    } catch (const CKException&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

// The code for an exception that escaped the reader or the read conduit.
// The reader turns its own failures into codes, so this is the last guard:
// a C++ allocation that failed, or a failure nobody expected.
KelvorErrorCode CodeOfCurrentException() {
    try {
        throw;
    } catch (const CKException& failure) {
        return failure.Code() != ERR_NONE ? failure.Code() : ERR_BAD_PARAMETER;
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    } catch (...) {
        return ERR_BAD_PARAMETER;
    }
}

// Runs the reader and, after a good read, Finish; after a failed read the
// read conduit lets go of everything it holds.
KelvorErrorCode ReadAndFinish(SDecodeRequest& request, VHostDecoder* decoder) {
    KelvorErrorCode result;
    try {
        result = ReadQvxFile(&request.state, decoder);
        if (result == ERR_NONE) {
            return request.conduit.Finish();
        }
    } catch (...) {
        result = CodeOfCurrentException();
    }
    request.conduit.ReleaseAll();
    return result;
}

} // namespace

void InitDecodeRequest(SDecodeRequest& request) {
    SFileDescription& description = request.description;
    std::memset(&description, 0, sizeof description);
    description.attributes.size = sizeof(SImageAttributes);
    description.formatInfo.size = sizeof(SFormatInfo);
    description.extendedInfo.size = sizeof(SExtendedInfo);
    description.creatorInfo.size = sizeof(SCreatorInfo);

    std::memset(&request.state, 0, sizeof request.state);
    request.state.size = sizeof(SReaderState);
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
    return ERR_BAD_PARAMETER;
}

KelvorErrorCode RunDecodeRequest(SDecodeRequest& request, const char* path, VHostDecoder* decoder) {
    request.description.formatInfo.options = kDecodeOptions;
    request.conduit.SetFormatOptions(kDecodeOptions);
    CopyPath(request.state, path ? path : "");
    std::unique_ptr<CKFileDisk> file = CreateDiskFile(request.state.path);
    request.state.file = file.get();

    BuildBlendTables();
    const KelvorErrorCode result = ReadAndFinish(request, decoder);
    request.state.file = nullptr;
    return result;
}
