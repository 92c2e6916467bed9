#include "support/conduit_run.h"

#include <cstring>

#include "blend/blend_tables.h"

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

KelvorErrorCode CConduitRun::Run() {
    CGWReadConduit conduit;
    if (m_mode == Mode::Image) {
        conduit.AttachForImage(&description);
    } else {
        conduit.AttachForFrame(&description);
    }
    conduit.SetFormatOptions(31);
    BuildBlendTables();
    SReaderState state;
    std::memset(&state, 0, sizeof state);
    state.size = sizeof state;
    state.file = m_source;
    state.table = conduit.Conduit();
    const KelvorErrorCode result = ReadQvxFile(&state, nullptr);
    if (result == ERR_NONE) {
        conduit.Finish();
    } else {
        conduit.ReleaseAll();
    }
    if (m_mode == Mode::Image) {
        conduit.TakeImage(&image);
    } else {
        conduit.TakeFrame(&frameImage, &frameTransparency, &frameAlpha);
    }
    return result;
}

} // namespace qvxtest
