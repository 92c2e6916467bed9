// The entry point: reads one QVX file of any version and hands what it finds
// to the receiver.
#include "reader/reader.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/attributes.h"
#include "reader/block_loop.h"
#include "reader/conduit_calls.h"
#include "reader/progress.h"
#include "reader/read_start.h"
#include "reader/v3/reader_v3.h"

namespace {

// Opens the file and checks its header; for a file of major version 4 and
// later also reads the image attributes and the blocks. Raises the first
// failure.
void ReadFromHeader(SReadContext& context, const SConduit* table, VHostDecoder* decoder,
                    EBlockPause pause, SFormatInfo& formatInfo) {
    formatInfo.majorVersion = OpenAndCheckHeader(context).major;
    if (formatInfo.majorVersion <= kLastOlderMajorVersion) {
        return;
    }
    ReadImageAttributes(context, formatInfo, table);
    SBlockLoop loop;
    loop.context = &context;
    loop.table = table;
    loop.decoder = decoder;
    loop.pauseAfterSkip = pause == EBlockPause::kAfterSkippedBlocks;
    loop.formatInfo = &formatInfo;
    ReadBlocks(loop, DefaultBlockReaders());
}

} // namespace

KelvorErrorCode ReadQvxFile(SReaderState* state, VHostDecoder* decoder, EBlockPause pause) {
    SFormatInfo formatInfo;
    std::memset(&formatInfo, 0, sizeof formatInfo);
    formatInfo.size = sizeof formatInfo;
    if (!IsValidReaderState(state)) {
        return ERR_BAD_PARAMETER;
    }
    CChannelScratch scratch;
    SReadContext context = BeginRead(state, scratch);
    try {
        ReadFromHeader(context, state->table, decoder, pause, formatInfo);
    } catch (...) {
        context.file->Close();
        return CaughtErrorCode();
    }
    // Every block is read: the scratch goes before the receiver's last call.
    ReleaseScratch(*context.scratch);
    if (formatInfo.majorVersion <= kLastOlderMajorVersion) {
        // The older reader opens the file again itself.
        context.file->Close();
        return ReadQvxFileV3(state);
    }
    KelvorErrorCode result = Call(state->table, &SConduit::PutFormatInfo, &formatInfo);
    context.file->Close();
    ReportProgress(context.progress, context.fileLength, context.fileLength);
    return result;
}
