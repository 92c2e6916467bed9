// Reads one image of the composite image bank: its attributes and its
// channels or stream.
#include "reader/composite_image.h"

#include <cstring>

#include "gwqvx/gwqvx.h"
#include "platform/dib_layout.h"
#include "platform/kelvor_error.h"
#include "reader/channels/channel_target.h"
#include "reader/chunk.h"
#include "reader/conduit_calls.h"
#include "reader/palette.h"
#include "reader/sub_blocks.h"

namespace {

// Turns the sub-blocks of one composite into an image bitmap and, when channels supply one, a
// transparency plane, then hands both to the receiver's call table. The attributes are read first
// and steer the rest: compression code 3 sends the data through the host's decoder, every other
// code through the channel reader. Both paths read from the file's current position, so the
// sub-blocks must be consumed in stored order. SCompositeBitmaps owns the handles until a delivery
// function releases them to the receiver. Reading errors are raised by the helpers and become an
// outcome code in ReadCompositeImage.
constexpr uint32_t kAttributesMinimum = 24;
constexpr uint32_t kChannelsMinimum = 8;
constexpr uint32_t kPaletteMinimum = 8;
constexpr uint32_t kCompositeChannelMinimum = 16;
constexpr uint32_t kEncodedMinimum = 14;
constexpr uint16_t kTrueColourDepth = 24;
// DecodeStream's fixed fourth and fifth arguments.
constexpr int32_t kDecodeFourth = 4;
constexpr int32_t kDecodeFifth = 0;

// Both image readers call this after ReadSubBlock has accepted their header, so a refused
// sub-block leaves the context's earlier values in place.
void NoteComposite(SReadContext& context, const SCompositeAttributes& attributes) {
    context.compositeBitDepth = attributes.bitDepth;
    context.compositeCompression = attributes.compression;
}

// ---- Channels ----

// The palette sub-block of a composite below 24 bits: read like a colour
// palette block, the entries kept.
CGlobalBlock ReadCompositePalette(const SReadContext& context, uint32_t* count) {
    SBlockHeader header = ReadSubBlock(context, kBlockPalette, kPaletteMinimum, kPaletteMinimum);
    *count = CChunkView(header.chunk).U32(4);
    // The count is already copied out, so the chunk's memory can go before the entries are loaded.
    header.chunk.block.Free();
    return ReadPaletteEntries(context, *count);
}

void ReadCompositeChannel(const SReadContext& context, const SCompositeAttributes& attributes,
                          SCompositeBitmaps& bitmaps) {
    SChannelSubBlock channel = ReadChannelSubBlock(context, kCompositeChannelMinimum);
    const RECT whole{0, 0, attributes.width, attributes.height};
    // These defaults serve the transparency plane, which sets only the bitmap pointer; the image
    // case below also replaces depth, grey and fill.
    SChannelTarget target{nullptr, whole, 8, 1, 0, whole};
    switch (channel.bitmapType) {
    case 5:
    case 8:
        target.bitmap = &bitmaps.image;
        target.depth = attributes.bitDepth;
        target.grey = context.greyscale;
        // A 24-bit image starts at 255, an 8-bit one at 0.
        target.fill = target.depth == kTrueColourDepth ? 255 : 0;
        break;
    case 6:
    case 9:
        target.bitmap = &bitmaps.transparency;
        break;
    default:
        return; // its data is not read
    }
    DecodeChannelInto(context, attributes.compression, channel.kind, target);
}

// ---- Encoded stream ----

// Whether `handle` is a live block that holds a whole DIB of a depth the
// library hands out, with at least one pixel.
bool IsWholeDib(HGLOBAL handle) {
    // GlobalSize answers 0 for a handle that is not valid, so such a handle is never locked, and
    // the early return has no lock to undo.
    uint64_t size = GlobalSize(handle);
    void* bytes = size != 0 ? GlobalLock(handle) : nullptr;
    if (!bytes) {
        return false;
    }
    SDibView view{};
    // The view's fields count only once ViewDib has succeeded, hence the order of the tests.
    bool whole = ViewDib(bytes, size, &view) && view.width != 0 && view.height != 0;
    GlobalUnlock(handle);
    return whole;
}

// The decoder is the host's object, laid out by the host's compiler (or by
// hand, in C): it has the table of operations but not this compiler's type
// information, which the sanitizer build would otherwise demand at the call.
__attribute__((no_sanitize("vptr"))) uint8_t
CallDecodeStream(VHostDecoder& decoder, const uint8_t* data, uint32_t length, HGLOBAL* image) {
    return decoder.DecodeStream(data, length, image, kDecodeFourth, kDecodeFifth);
}

CGlobalBlock DecodeHostStream(VHostDecoder& decoder, const CGlobalBlock& data, uint32_t length) {
    HGLOBAL image = 0;
    uint8_t answer = 0;
    // Raising waits until the handle has been adopted, so the catch only sets this flag.
    bool threw = false;
    {
        CGlobalLock bytes(data.Handle());
        try {
            answer = CallDecodeStream(decoder, bytes.Bytes(), length, &image);
        } catch (...) {
            // The host's failure, of whatever type, must not cross the
            // reader.
            threw = true;
        }
    }
    // Whatever the decoder left in the handle is ours from here on.
    CGlobalBlock decoded = CGlobalBlock::Adopt(image);
    // By now `decoded` owns any image the decoder stored before throwing, and raising releases it.
    if (threw) {
        RaiseError(ERR_READ);
    }
    // A non-zero answer is not enough: with answer 1 and a handle still 0, the empty test ends in
    // ERR_BAD_FILE.
    if (answer == 0 || decoded.Empty() || !IsWholeDib(decoded.Handle())) {
        RaiseError(ERR_BAD_FILE);
    }
    return decoded;
}

// ---- Delivery ----

SCompositeOutcome DeliverComposite(const SBlockLoop& loop, SCompositeBitmaps& bitmaps) {
    SCompositeOutcome outcome;
    if (bitmaps.image.Empty()) {
        return outcome; // nothing to deliver; the plane goes with `bitmaps`
    }
    // Tested before the handles are released: Call would also answer ERR_BAD_PARAMETER for a
    // missing entry, but by then nothing here would own the bitmaps.
    if (!HasEntry(loop.table, &SConduit::PutCompositeWithAlpha)) {
        outcome.code = ERR_BAD_PARAMETER;
        return outcome;
    }
    // Stays true even when the receiver answers an error, because the image has been handed over.
    outcome.delivered = true;
    HGLOBAL image = bitmaps.image.Release();
    HGLOBAL transparency = bitmaps.transparency.Release();
    outcome.code = Call(loop.table, &SConduit::PutCompositeWithAlpha, image, transparency);
    return outcome;
}

// Unlike DeliverComposite, this does not stop at an empty image: the pair then goes out with image
// 0 and `delivered` stays false. Both early returns leave the bitmaps with the caller's object,
// which releases them.
SCompositeOutcome OfferCompositeAsThumbnail(const SCompositeAttributes& attributes,
                                            const SBlockLoop& loop, SCompositeBitmaps& bitmaps) {
    SCompositeOutcome outcome;
    if (!AcceptsThumbnail(loop.table, *loop.context, attributes.width, attributes.height,
                          attributes.bitDepth)) {
        outcome.code = ERR_DECLINED;
        return outcome;
    }
    if (!HasEntry(loop.table, &SConduit::PutThumbnail)) {
        outcome.code = ERR_BAD_PARAMETER;
        return outcome;
    }
    SBitmapPair pair;
    std::memset(&pair, 0, sizeof pair);
    pair.size = sizeof pair;
    pair.image = bitmaps.image.Release();
    pair.transparency = bitmaps.transparency.Release();
    // Noted before the call, so the outcome rests on what was handed over and not on what `pair`
    // holds afterwards.
    const bool withImage = pair.image != 0;
    outcome.code = Call(loop.table, &SConduit::PutThumbnail, &pair);
    // With an image, ERR_NONE gives true and ERR_DECLINED false; any other error code still gives
    // true.
    outcome.delivered = withImage && outcome.code != ERR_DECLINED;
    return outcome;
}

} // namespace

SCompositeAttributes ReadCompositeAttributes(const SReadContext& context) {
    SBlockHeader header =
        ReadSubBlock(context, kBlockCompositeAttributes, kAttributesMinimum, kAttributesMinimum);
    CChunkView chunk(header.chunk);
    SCompositeAttributes attributes;
    attributes.width = chunk.I32(4);
    attributes.height = chunk.I32(8);
    attributes.bitDepth = chunk.U16(12);
    attributes.compression = chunk.U16(14);
    attributes.planes = chunk.U16(16);
    attributes.colours = chunk.U32(18);
    // The last field takes bytes 22 and 23, which is why 24 bytes are the minimum for the chunk.
    attributes.type = chunk.U16(22);
    return attributes;
}

void ReadCompositeChannels(SReadContext& context, const SCompositeAttributes& attributes,
                           SCompositeBitmaps& bitmaps) {
    SBlockHeader header =
        ReadSubBlock(context, kBlockComposite, kChannelsMinimum, kChannelsMinimum);
    const uint16_t channels = CChunkView(header.chunk).U16(6);
    NoteComposite(context, attributes);
    header.chunk.block.Free();

    const bool paletted = attributes.bitDepth < kTrueColourDepth;
    uint32_t paletteCount = 0;
    CGlobalBlock palette;
    if (paletted) {
        // The palette is stored ahead of the channels, so it must be read here although it is
        // applied last.
        palette = ReadCompositePalette(context, &paletteCount);
    }
    for (uint32_t i = 0; i < channels; ++i) {
        ReadCompositeChannel(context, attributes, bitmaps);
    }
    if (paletted) {
        // Waits for the channels because the image whose colour table it fills comes from decoding
        // them.
        CopyPaletteInto(bitmaps.image, palette, paletteCount);
    }
}

CGlobalBlock ReadEncodedComposite(SReadContext& context, const SCompositeAttributes& attributes,
                                  VHostDecoder* decoder) {
    SBlockHeader header =
        ReadSubBlock(context, kBlockEncodedComposite, kEncodedMinimum, kEncodedMinimum);
    const uint32_t length = CChunkView(header.chunk).U32(4);
    NoteComposite(context, attributes);
    header.chunk.block.Free();
    // Comes before the decoder test, so an empty stream succeeds even without a decoder.
    if (length == 0) {
        return CGlobalBlock();
    }
    // Seek with distance 0 from the current position only answers where the file stands.
    RequireBytesLeft(context, context.file->Seek(0, 1), length);
    CGlobalBlock data = CGlobalBlock::Allocate(length);
    {
        CGlobalLock bytes(data.Handle());
        context.file->Read(bytes.Bytes(), length, 1);
    }
    // Tested after the stream is read, so a read failure is reported ahead of a missing decoder.
    if (!decoder) {
        RaiseError(ERR_BAD_FILE);
    }
    return DecodeHostStream(*decoder, data, length);
}

SCompositeOutcome ReadCompositeImage(const SCompositeAttributes& attributes, SBlockLoop& loop,
                                     bool asThumbnail) {
    // Declared outside the try so the bitmaps survive into delivery; on a caught failure, whatever
    // was already decoded is released on return.
    SCompositeBitmaps bitmaps;
    try {
        if (attributes.compression == kEncodedCompositeCode) {
            bitmaps.image = ReadEncodedComposite(*loop.context, attributes, loop.decoder);
        } else {
            ReadCompositeChannels(*loop.context, attributes, bitmaps);
        }
    } catch (const CKException&) {
        SCompositeOutcome outcome;
        outcome.code = CaughtErrorCode();
        return outcome;
    }
    // Must precede delivery, since DeliverComposite decides by whether the image block is empty.
    DropBitmapWithoutPixels(bitmaps.image);
    return asThumbnail ? OfferCompositeAsThumbnail(attributes, loop, bitmaps)
                       : DeliverComposite(loop, bitmaps);
}
