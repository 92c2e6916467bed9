// Makes the bitmap a channel fills on its first channel and decodes each
// channel into it.
#include "reader/channels/channel_target.h"

#include "platform/dib.h"
#include "platform/dib_layout.h"
#include "platform/kelvor_error.h"
#include "reader/channels/bitmap_budget.h"
#include "reader/channels/channel.h"

namespace {

// Makes a bitmap of the rectangle's size, computed in 64 bits, its pixels
// set to `fill` or (not `filled`) left undefined; a size no bitmap can have
// is memory that cannot be had.
CGlobalBlock MakeBitmap(int64_t width, int64_t height, uint16_t depth, uint8_t grey, uint8_t fill,
                        bool filled = true) {
    if (width > INT32_MAX || height > INT32_MAX) {
        RaiseError(ERR_OUT_OF_MEMORY);
    }
    HGLOBAL handle = 0;
    RaiseIfError(filled ? CreateChannelBitmap(width, height, depth, grey, fill, &handle)
                        : CreateUnfilledChannelBitmap(width, height, depth, grey, &handle));
    return CGlobalBlock::Adopt(handle);
}

} // namespace

void DecodeChannelInto(const SReadContext& context, uint16_t code, uint16_t kind,
                       const SChannelTarget& target, bool mayHold, uint32_t statedLength) {
    const int64_t width = int64_t(target.bounds.right) - target.bounds.left;
    const int64_t height = int64_t(target.bounds.bottom) - target.bounds.top;
    if (width < 0 || height < 0) {
        PassChannelRows(context, code, kind, target);
        return;
    }
    // A new 24-bit bitmap is left for its first channel to fill: a channel
    // that covers it writes its pixels whole, in one pass instead of two.
    const uint8_t* unfilled = nullptr;
    if (target.bitmap->Empty()) {
        RequireBitmapBudget(context, code, width, height, target.depth, target.placement);
        if (target.depth == 24 && context.decodePath == EDecodePath::kFast) {
            *target.bitmap = MakeBitmap(width, height, 24, target.grey, target.fill, false);
            unfilled = &target.fill;
        } else {
            *target.bitmap = MakeBitmap(width, height, target.depth, target.grey, target.fill);
        }
    }
    RaiseIfError(ReadChannel(*context.file, code, kind, target.bitmap->Handle(), target.placement,
                             context.scratch, unfilled, mayHold, context.decodePath,
                             statedLength));
}

void PassChannelRows(const SReadContext& context, uint16_t code, uint16_t kind,
                     const SChannelTarget& target) {
    CGlobalBlock scratch = MakeBitmap(1, 1, target.depth, target.grey, target.fill);
    RaiseIfError(ReadChannel(*context.file, code, kind, scratch.Handle(), target.placement,
                             context.scratch, nullptr, false, context.decodePath));
}

void DropBitmapWithoutPixels(CGlobalBlock& bitmap) {
    if (bitmap.Empty()) {
        return;
    }
    bool pixels = true;
    {
        const CLockedBlock bytes(bitmap.Handle());
        SDibView view{};
        if (ViewDib(bytes.Data(), bytes.Size(), &view)) {
            pixels = view.width != 0 && view.height != 0;
        }
    }
    if (!pixels) {
        bitmap.Free();
    }
}
