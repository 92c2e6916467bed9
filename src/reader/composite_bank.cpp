// Reads the composite image bank (block 16) and offers its images as
// thumbnail or composite.
#include "reader/composite_bank.h"

#include <cstdint>

#include "platform/kelvor_error.h"
#include "reader/chunk.h"
#include "reader/composite_image.h"
#include "reader/conduit_calls.h"
#include "reader/framing.h"

namespace {

constexpr uint32_t kBankMinimum = 8;
// The least an attribute sub-block takes: its header and a 24-byte chunk.
constexpr uint64_t kAttributesSubBlockBytes = kBlockHeaderSize + 24;
constexpr uint32_t kNoImage = UINT32_MAX;

// The bank's candidates and where their image sub-blocks stand in the list.
struct SBankCandidates {
    SCompositeAttributes full;
    uint32_t fullAt = kNoImage;
    SCompositeAttributes thumbnail;
    uint32_t thumbnailAt = kNoImage;
};

uint32_t FilePosition(const SReadContext& context) {
    return context.file->Seek(0, 1);
}

SBankCandidates ReadCandidates(const SReadContext& context, uint32_t count) {
    // A count the rest of the file cannot hold fails before a sub-block is
    // read, so that a hostile count cannot keep the reader walking.
    RequireBytesLeft(context, FilePosition(context), count * kAttributesSubBlockBytes);
    SBankCandidates candidates;
    for (uint32_t i = 0; i < count; ++i) {
        SCompositeAttributes attributes = ReadCompositeAttributes(context);
        if (context.storedImages) {
            *context.storedImages |= attributes.type == kCompositeFull        ? kBankListsComposite
                                     : attributes.type == kCompositeThumbnail ? kBankListsThumbnail
                                                                              : 0;
        }
        if (attributes.type == kCompositeFull && candidates.fullAt == kNoImage) {
            candidates.full = attributes;
            candidates.fullAt = i;
        } else if (attributes.type == kCompositeThumbnail && candidates.thumbnailAt == kNoImage) {
            candidates.thumbnail = attributes;
            candidates.thumbnailAt = i;
        }
    }
    if (candidates.thumbnailAt == kNoImage && candidates.fullAt != kNoImage) {
        candidates.thumbnail = candidates.full;
        candidates.thumbnailAt = candidates.fullAt;
    }
    return candidates;
}

// Moves from the first image sub-block at `start` to the one at `index` by
// the lengths of those before it, without progress. A wrong magic raises
// ERR_READ.
void MoveToImage(const SReadContext& context, uint32_t start, uint32_t index) {
    SeekTo(*context.file, start);
    for (uint32_t i = 0; i < index; ++i) {
        SBlockHeader header = ReadBlockHeader(*context.file);
        if (header.length != 0) {
            SeekForward(*context.file, header.length);
        }
    }
}

KelvorErrorCode ReadImageAt(SBlockLoop& loop, const SCompositeAttributes& attributes,
                            uint32_t index, uint32_t start, bool asThumbnail) {
    MoveToImage(*loop.context, start, index);
    SCompositeOutcome outcome = ReadCompositeImage(attributes, loop, asThumbnail);
    if (outcome.delivered) {
        (asThumbnail ? loop.thumbnailDelivered : loop.compositeDelivered) = true;
    }
    return outcome.code;
}

// The thumbnail candidate, then the full composite when the receiver
// declines it; declining every candidate is not a failure.
KelvorErrorCode OfferThumbnailCandidates(SBlockLoop& loop, const SBankCandidates& candidates,
                                         uint32_t start) {
    KelvorErrorCode result =
        ReadImageAt(loop, candidates.thumbnail, candidates.thumbnailAt, start, true);
    if (result == ERR_DECLINED && candidates.fullAt != kNoImage &&
        candidates.fullAt != candidates.thumbnailAt) {
        result = ReadImageAt(loop, candidates.full, candidates.fullAt, start, true);
    }
    return result == ERR_DECLINED ? ERR_NONE : result;
}

// The bank's stated end. A bank that reaches past the end of the file
// fails here as the next block header would.
void MoveToBankEnd(const SReadContext& context, uint64_t end) {
    if (end > context.fileLength) {
        RaiseError(ERR_READ);
    }
    SeekTo(*context.file, static_cast<uint32_t>(end));
}

} // namespace

void NoteStoredImages(const SBlockHeader& header, const SReadContext& context) {
    const uint32_t start = FilePosition(context);
    try {
        if (header.length >= kBankMinimum) {
            SBlockHeader opened;
            opened.id = header.id;
            opened.length = header.length;
            OpenBlock(context, opened, 0, 0);
            const uint32_t count = CChunkView(opened.chunk).U32(4);
            opened.chunk.block.Free();
            ReadCandidates(context, count);
        }
    } catch (...) { // the bank is passed over all the same, as without this look
    }
    SeekTo(*context.file, start);
}

void ReadCompositeBank(SBlockHeader& header, SBlockLoop& loop) {
    const SReadContext& context = *loop.context;
    if (header.length < kBankMinimum) {
        RaiseError(ERR_BAD_FILE);
    }
    const uint64_t end = uint64_t(FilePosition(context)) + header.length;
    const bool wantThumbnail = Ask(loop.table, &SConduit::WantThumbnail);
    const bool wantLayers = Ask(loop.table, &SConduit::WantLayers);

    // The body's length was checked before the receiver was asked.
    OpenBlock(context, header, 0, 0);
    const uint32_t count = CChunkView(header.chunk).U32(4);
    header.chunk.block.Free();

    KelvorErrorCode result = ERR_NONE;
    if (count != 0) {
        const SBankCandidates candidates = ReadCandidates(context, count);
        const uint32_t start = FilePosition(context);
        if (wantThumbnail && candidates.thumbnailAt != kNoImage) {
            result = OfferThumbnailCandidates(loop, candidates, start);
        }
        // A failed thumbnail ends the read like any other failure: the full
        // composite's result does not cover it.
        if (result == ERR_NONE && wantLayers && candidates.fullAt != kNoImage) {
            result = ReadImageAt(loop, candidates.full, candidates.fullAt, start, false);
        }
    }
    RaiseIfError(result); // the loop stops here; where the file stands no longer matters
    MoveToBankEnd(context, end);
}
