// The five exports the host calls. The four readers each check their
// arguments, zero their outputs, run one decode request and hand out what
// it produced; ReleaseQVXExifData frees the EXIF tree GetQVXFileInfo handed
// out. The answer is 0 or 1. No exception crosses into the host.
#include "api/decode.h"
#include "api/exports_on_path.h"
#include "exif/exif.h"
#include "gwqvx/exif.h"
#include "gwqvx/gwqvx.h"
#include "platform/mfc.h"
#include "platform/win32.h"

namespace {

constexpr int32_t kSucceeded = 0;
constexpr int32_t kFailed = 1;

bool HasPath(const char* path) {
    // The null test must come first, as lstrlenA runs only on a non-null pointer; an empty string
    // counts as no path.
    return path && lstrlenA(path) > 0;
}

// Builds the request for each of the four readers; they differ in mode, decoder and exifWanted,
// while the pause setting is the same for them all.
SDecodeSettings Settings(EDecodePath way, EDecodeMode mode, VHostDecoder* decoder,
                         bool exifWanted = false) {
    SDecodeSettings settings;
    settings.decodePath = way;
    settings.mode = mode;
    settings.decoder = decoder;
    settings.exifWanted = exifWanted;
    settings.pause = EBlockPause::kAfterSkippedBlocks;
    return settings;
}

// Runs the request and lets `handOut` write the outputs from its result;
// `handOut` answers whether the export's item is there. The answer is the
// attach's code when the attach failed, else 0 for a good read that
// produced the item and 1 otherwise.
template <typename HandOut>
int32_t RunExport(const char* path, const SDecodeSettings& settings, HandOut handOut) {
    try {
        SDecodeResult result = DecodeQvxFile(path, settings);
        // Returning before handOut leaves the outputs at the zeros the caller wrote, and passes
        // the attach's own code on instead of kFailed.
        if (!result.attached) {
            return static_cast<int32_t>(result.error);
        }
        // handOut runs before the error is looked at, so an attached read that failed still writes
        // its outputs. Moving the call behind the ERR_NONE test would break GetQvxFileInfoOnPath,
        // which reports what was read before a failure.
        const bool delivered = handOut(result);
        return result.error == ERR_NONE && delivered ? kSucceeded : kFailed;
    } catch (...) {
        // If DecodeQvxFile threw, handOut never ran and the outputs still hold their zeros.
        return kFailed;
    }
}

// Writes an optional output, skipping a null pointer. Callers name T because a literal 0 is an int
// and would clash with a uint16_t pointer in template deduction.
template <typename T> void Put(T* out, T value) {
    if (out) {
        *out = value;
    }
}

} // namespace

int32_t DecodeQvxOnPath(EDecodePath way, const char* path, HGLOBAL* image, VHostDecoder* decoder) {
    // A refused call returns before the zeroing below, so *image then keeps the value the caller
    // had in it.
    if (!HasPath(path) || !image) {
        return kFailed;
    }
    *image = 0;
    return RunExport(path, Settings(way, EDecodeMode::kImage, decoder),
                     [&](const SDecodeResult& r) {
                         *image = r.image;
                         // A read that ends with ERR_NONE but gives no image makes RunExport
                         // answer 1, not 0.
                         return r.image != 0;
                     });
}

extern "C" GWQVX_API int32_t GWQVX_CALL DecodeQVX(const char* path, HGLOBAL* image,
                                                  VHostDecoder* decoder) {
    // Makes this DLL's MFC module state current until the function returns. DecodeQvxOnPath does
    // not do this itself, so the switch has to stay in the export, ahead of the call.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return DecodeQvxOnPath(DefaultDecodePath(), path, image, decoder);
}

int32_t DecodeQvxAsFrameOnPath(EDecodePath way, const char* path, HGLOBAL* image,
                               HGLOBAL* transparency, HGLOBAL* alpha, VHostDecoder* decoder) {
    // All three output pointers are required, even when the caller wants only the image; if one is
    // null, none of them is written.
    if (!HasPath(path) || !image || !transparency || !alpha) {
        return kFailed;
    }
    *image = 0;
    *transparency = 0;
    *alpha = 0;
    return RunExport(path, Settings(way, EDecodeMode::kFrame, decoder),
                     [&](const SDecodeResult& r) {
                         *image = r.image;
                         *transparency = r.transparency;
                         *alpha = r.alpha;
                         // The image alone decides success: transparency and alpha may be 0 in a
                         // call that answers 0.
                         return r.image != 0;
                     });
}

extern "C" GWQVX_API int32_t GWQVX_CALL DecodeQVXAsFrame(const char* path, HGLOBAL* image,
                                                         HGLOBAL* transparency, HGLOBAL* alpha,
                                                         VHostDecoder* decoder) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return DecodeQvxAsFrameOnPath(DefaultDecodePath(), path, image, transparency, alpha, decoder);
}

int32_t GetQvxThumbnailOnPath(EDecodePath way, const char* path, HGLOBAL* thumbnail,
                              VHostDecoder* decoder) {
    if (!HasPath(path) || !thumbnail) {
        return kFailed;
    }
    *thumbnail = 0;
    return RunExport(path, Settings(way, EDecodeMode::kThumbnail, decoder),
                     [&](const SDecodeResult& r) {
                         *thumbnail = r.thumbnail;
                         // Success depends on the thumbnail handle; r.image is not consulted in
                         // this mode.
                         return r.thumbnail != 0;
                     });
}

extern "C" GWQVX_API int32_t GWQVX_CALL GetQVXThumbnail(const char* path, HGLOBAL* thumbnail,
                                                        VHostDecoder* decoder) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return GetQvxThumbnailOnPath(DefaultDecodePath(), path, thumbnail, decoder);
}

int32_t GetQvxFileInfoOnPath(EDecodePath way, const char* path, int32_t* width, int32_t* height,
                             uint16_t* bitDepth, uint8_t* exifPresent, HGLOBAL* exif) {
    // Only the path is required. Each output may be null, and Put then skips it.
    if (!HasPath(path)) {
        return kFailed;
    }
    // These zeros are what the caller sees when the attach fails or the decode throws, since the
    // lambda below does not run then.
    Put<int32_t>(width, 0);
    Put<int32_t>(height, 0);
    Put<uint16_t>(bitDepth, 0);
    Put<uint8_t>(exifPresent, 0);
    Put<HGLOBAL>(exif, 0);
    // The description is written whatever the read answered: after a
    // failure it holds what was read before it.
    const bool exifWanted = exif != nullptr;
    // The EXIF tree is requested only when there is a pointer to receive it, so no tree is asked
    // for that could not be handed out. No host decoder is passed for this mode.
    return RunExport(path, Settings(way, EDecodeMode::kFileInfo, nullptr, exifWanted),
                     [&](const SDecodeResult& r) {
                         const SFileDescription& d = r.description;
                         Put<int32_t>(width, d.attributes.width);
                         Put<int32_t>(height, d.attributes.height);
                         Put<uint16_t>(bitDepth, d.attributes.bitDepth2);
                         Put<uint8_t>(exifPresent, d.extendedInfo.exifPresent);
                         // The caller now holds the tree and gives it back through
                         // ReleaseQVXExifData. The lambda then returns true whatever was found, so
                         // the read's error alone decides between 0 and 1.
                         Put<HGLOBAL>(exif, d.exif);
                         return true;
                     });
}

extern "C" GWQVX_API int32_t GWQVX_CALL GetQVXFileInfo(const char* path, int32_t* width,
                                                       int32_t* height, uint16_t* bitDepth,
                                                       uint8_t* exifPresent, HGLOBAL* exif) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return GetQvxFileInfoOnPath(DefaultDecodePath(), path, width, height, bitDepth, exifPresent,
                                exif);
}

extern "C" GWQVX_API int32_t ReleaseQVXExifData(HGLOBAL* exif) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // A null pointer answers 1, unlike the optional exif argument of GetQVXFileInfo, where null is
    // accepted.
    if (!exif) {
        return 1;
    }
    try {
        ReleaseExif(exif);
    } catch (...) { // nothing may cross into the host
        return 1;
    }
    return 0;
}
