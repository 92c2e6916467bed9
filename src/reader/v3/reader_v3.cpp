// The top level and the block loop of the version-3 reader.
#include "reader/v3/reader_v3.h"

#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/block_loop.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"
#include "reader/layers/layer_records.h"
#include "reader/progress.h"
#include "reader/read_start.h"
#include "reader/v3/v3_blocks.h"

namespace {

// Whether the receiver wants the block, by its answers right now. The
// palette and the layers are also read while a wanted thumbnail has not
// been delivered yet.
bool ShouldReadV3(uint16_t id, const SBlockLoopV3& loop) {
    // Version 3 has its composite block and no composite bank.
    const bool read = id == kBlockComposite       ? Ask(loop.table, &SConduit::WantThumbnail)
                      : id == kBlockCompositeBank ? false
                                                  : SelectBlock(id, loop.table);
    return read || (IsPaletteOrLayers(id) && loop.thumbnailWanted && !loop.thumbnailDone);
}

void ReadBlockV3(SBlockHeaderV3& header, SBlockLoopV3& loop) {
    switch (header.id) {
    case kBlockCreator:
        ReadCreatorV3(header, loop);
        break;
    case kBlockPalette:
        ReadPaletteV3(header, loop);
        break;
    case kBlockLayerBank:
        if (header.leadingLength != 0) {
            RaiseError(ERR_BAD_FILE);
        }
        ReadLayerBankV3(header, loop);
        break;
    case kBlockSelection:
        ReadSelectionV3(header, loop);
        break;
    case kBlockAlphaBank:
        ReadAlphaBankV3(header, loop);
        break;
    case kBlockComposite:
        // A declined thumbnail leaves the palette and layers wanted.
        if (ReadCompositeV3(header, loop)) {
            loop.thumbnailDone = true;
        }
        break;
    case kBlockExtendedData:
        ReadExtendedDataV3(header, loop);
        break;
    case kBlock11:
        ReadBlock11V3(header, loop);
        break;
    default:
        break;
    }
}

void ReadBlocksV3(SBlockLoopV3& loop) {
    loop.thumbnailWanted = Ask(loop.table, &SConduit::WantThumbnail);
    loop.thumbnailDone = false;
    const SReadContext& context = *loop.context;
    while (RoomForBlockHeader(context, kBlockHeaderSizeV3)) {
        SBlockHeaderV3 header = ReadBlockHeaderV3(*context.file);
        if (ShouldReadV3(header.id, loop)) {
            ReadBlockV3(header, loop);
        } else if (ReadsRecordsOnly(context) && header.id == kBlockComposite) {
            // A composite block whose length does not lead on is read (and
            // offered to the receiver, which declines it) to find its end.
            if (!PassByLength(context, header.length, kAnyBlock, kBlockHeaderSizeV3)) {
                ReadBlockV3(header, loop);
            }
        } else {
            SkipBytes(context, header.length);
        }
    }
}

void ReadFromHeaderV3(SReadContext& context, const SConduit* table, SFormatInfo& formatInfo) {
    formatInfo.majorVersion = OpenAndCheckHeader(context).major;
    ReadImageAttributesV3(context, formatInfo, table);
    SBlockLoopV3 loop;
    loop.context = &context;
    loop.table = table;
    loop.formatInfo = &formatInfo;
    ReadBlocksV3(loop);
}

} // namespace

KelvorErrorCode ReadQvxFileV3(SReaderState* state) {
    if (!IsValidReaderState(state)) {
        return ERR_BAD_PARAMETER;
    }
    SFormatInfo formatInfo;
    std::memset(&formatInfo, 0, sizeof formatInfo);
    formatInfo.size = sizeof formatInfo;
    CChannelScratch scratch;
    SReadContext context = BeginRead(state, scratch);
    try {
        ReadFromHeaderV3(context, state->table, formatInfo);
    } catch (...) {
        context.file->Close();
        return CaughtErrorCode();
    }
    // Every block is read: the scratch goes before the receiver's last call.
    ReleaseScratch(*context.scratch);
    const KelvorErrorCode result = Call(state->table, &SConduit::PutFormatInfo, &formatInfo);
    context.file->Close();
    ReportProgress(context.progress, context.fileLength, context.fileLength);
    return result;
}
