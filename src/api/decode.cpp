/*
 * Runs one read per call and gathers what it yields. Both DecodeQvxFile overloads go through the
 * Decode template, which builds a request on the stack, attaches it in the settings' mode, runs it
 * and moves its handles into the result before the request is destroyed. ReadIntoConduit takes a
 * shorter path: its caller brings an attached conduit and keeps what arrives there. In both paths
 * CProgressScope spans the read, so that the reader's plain callback can find the settings'
 * progress function.
 */
#include "api/decode.h"

#include <cstring>

#include "exif/exif.h"
#include "platform/global_block.h"

namespace {

// The reader's progress record carries no pointer of the caller's, so the
// progress function of the request running on this thread is found here,
// set for the duration of the read and put back as it was afterwards.
thread_local const DecodeProgress* t_progress = nullptr;

// The two answers have opposite senses: the function's true means go on and becomes 0, its false
// becomes 1, which stops the read. With no function set the read simply goes on.
int32_t ReportToProgressFunction(SProgress* progress) {
    const DecodeProgress* function = t_progress;
    if (!progress || !function) {
        return 0;
    }
    try {
        return (*function)(progress->current, progress->total) ? 0 : 1;
    } catch (...) { // a failing progress function stops the read
        return 1;
    }
}

// Keeps the address of the settings' function, not a copy, so the settings must outlive the scope.
// Restoring the previous pointer lets a read started inside another one's progress call end
// without cutting off the outer read's reports.
class CProgressScope {
public:
    CProgressScope(SReaderState& state, const DecodeProgress& progress) : m_previous(t_progress) {
        // An empty function leaves the callback null, as both callers zero the state first; an
        // outer read's function is then not called for this read.
        if (progress) {
            t_progress = &progress;
            state.progress.callback = ReportToProgressFunction;
        }
    }
    ~CProgressScope() { t_progress = m_previous; }
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;

private:
    const DecodeProgress* m_previous;
};

// Called after failed reads too, when RunReader has already emptied the conduit.
void TakeHandles(CRequestConduit& conduit, EDecodeMode mode, SDecodeResult& result) {
    switch (mode) {
    case EDecodeMode::kImage:
        conduit.TakeImage(&result.image);
        conduit.TakeCoverage(&result.coverage);
        break;
    case EDecodeMode::kFrame:
        conduit.TakeFrame(&result.image, &result.transparency, &result.alpha);
        break;
    case EDecodeMode::kThumbnail:
        conduit.TakeThumbnail(&result.thumbnail);
        break;
    case EDecodeMode::kFileInfo:
        break;
    }
}

// One request in the settings' mode; `run` reads the file into it.
template <typename Run> SDecodeResult Decode(const SDecodeSettings& settings, Run run) {
    SDecodeResult result;
    SDecodeRequest request;
    InitDecodeRequest(request);
    result.error = AttachDecodeRequest(request, settings.mode, settings.exifWanted);
    if (result.error != ERR_NONE) {
        return result;
    }
    result.attached = true;
    request.conduit.KeepCoverage(settings.coverageWanted);
    request.state.threads = settings.threads;
    request.state.decodePath = settings.decodePath;
    request.conduit.SetThreads(settings.threads);
    request.state.layerReading = settings.layerReading;
    request.state.pixelLayer = settings.pixelLayer;
    {
        CProgressScope scope(request.state, settings.progress);
        result.error = run(request);
    }
    TakeHandles(request.conduit, settings.mode, result);
    result.frameRect = request.conduit.FrameRect();
    result.description = request.description;
    const SPaletteInfo& palette = request.conduit.Palette();
    CLockedBlock entries(palette.entries);
    // Widened before multiplying: a count of 0x40000000 gives 4294967296 here, where a 32-bit
    // product would wrap to 0 and pass the size test below.
    const uint64_t bytes = uint64_t(palette.count) * 4;
    if (settings.paletteWanted && result.error == ERR_NONE && entries.Data() &&
        bytes <= entries.Size()) {
        try {
            result.palette.assign(entries.Data(), entries.Data() + bytes);
        } catch (...) { // nothing is handed out without what was asked for
            ReleaseDecodeResult(result);
            result.error = ERR_OUT_OF_MEMORY;
        }
    }
    return result;
}

} // namespace

SDecodeResult DecodeQvxFile(const char* path, const SDecodeSettings& settings) {
    return Decode(settings, [&](SDecodeRequest& request) {
        return RunDecodeRequest(request, path, settings.decoder, settings.pause);
    });
}

SDecodeResult DecodeQvxFile(vcKFile& file, const SDecodeSettings& settings) {
    return Decode(settings, [&](SDecodeRequest& request) {
        return RunDecodeRequest(request, &file, settings.decoder, settings.pause);
    });
}

KelvorErrorCode ReadIntoConduit(CGWReadConduit& conduit, vcKFile* file,
                                const SDecodeSettings& settings, uint8_t* storedImages) {
    SReaderState state;
    // Has to come before the assignments, which it would otherwise wipe out; `file` stays null
    // until RunReader sets it.
    std::memset(&state, 0, sizeof state);
    state.size = sizeof state;
    state.table = conduit.Conduit();
    state.threads = settings.threads;
    state.decodePath = settings.decodePath;
    state.layerReading = settings.layerReading;
    state.pixelLayer = settings.pixelLayer;
    CProgressScope scope(state, settings.progress);
    const KelvorErrorCode code = RunReader(conduit, state, file, settings.decoder, settings.pause);
    // Written after a failed read as well, with whatever the state holds by then.
    if (storedImages) {
        *storedImages = state.storedImages;
    }
    return code;
}

void ReleaseDecodeResult(SDecodeResult& result) {
    result.image = ReleaseBlock(result.image);
    result.transparency = ReleaseBlock(result.transparency);
    result.alpha = ReleaseBlock(result.alpha);
    result.thumbnail = ReleaseBlock(result.thumbnail);
    result.coverage = ReleaseBlock(result.coverage);
    // ReleaseExif works through a pointer to the handle, so a local carries it there and back.
    HGLOBAL exif = result.description.exif;
    ReleaseExif(&exif);
    result.description.exif = exif;
}
