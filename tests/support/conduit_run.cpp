/*
 * Runs one decode request over a file and keeps the resulting handles until destruction. The mode
 * chosen at construction decides both how the request is attached and which handles Run takes out
 * of it.
 */
#include "support/conduit_run.h"

#include "api/decode_request.h"

namespace qvxtest {

CConduitRun::CConduitRun(std::vector<uint8_t> bytes, Mode mode)
    : file(std::move(bytes)), m_mode(mode) {}

CConduitRun::~CConduitRun() {
    for (HGLOBAL handle : {image, frameImage, frameTransparency, frameAlpha}) {
        if (handle) {
            GlobalFree(handle);
        }
    }
}

KelvorErrorCode CConduitRun::Run(EDecodePath path) {
    SDecodeRequest request;
    InitDecodeRequest(request);
    request.state.decodePath = path;
    AttachDecodeRequest(request, m_mode == Mode::Image ? EDecodeMode::kImage : EDecodeMode::kFrame,
                        false);
    const KelvorErrorCode result =
        RunDecodeRequest(request, m_source, nullptr, EBlockPause::kAfterSkippedBlocks);
    // Taken whatever `result` says, so anything a failed decode handed over is also freed by the
    // destructor.
    if (m_mode == Mode::Image) {
        request.conduit.TakeImage(&image);
    } else {
        request.conduit.TakeFrame(&frameImage, &frameTransparency, &frameAlpha);
    }
    description = request.description;
    return result;
}

} // namespace qvxtest
