// The decoder's entry points: the choice of code, the checks every call
// makes, the file's exceptions turned into codes, and raw rows.
#include "reader/channels/decompress.h"

#include "platform/kelvor_error.h"
#include "reader/channels/decompress_internal.h"

namespace {

// Reads and drops `count` bytes, so that a short file fails here exactly as
// it would if the bytes were kept.
void DropRawBytes(vcKFile& file, uint32_t count) {
    uint8_t scratch[kChannelReadSize];
    while (count > 0) {
        uint32_t piece = std::min(count, kChannelReadSize);
        file.Read(scratch, piece, 1);
        count -= piece;
    }
}

// A raw row is `count` bytes as they stand; the window's part is read
// straight into its destination.
void DecodeRawRow(vcKFile& file, uint32_t count, const SRowWindow& window) {
    DropRawBytes(file, window.first);
    if (window.size > 0) {
        file.Read(window.destination, window.size, 1);
    }
    DropRawBytes(file, count - window.first - window.size);
}

// The most bytes SkipRows hands the decoder at once.
constexpr uint64_t kLargestRun = 0x80000000u;

bool KnownCode(uint16_t code) {
    return code == kChannelRaw || code == kChannelRunLength || code == kChannelDeflate;
}

} // namespace

void ReleaseDecompressor(SDecompressor* context) {
    HGLOBAL block = context->handle;
    GlobalUnlock(block);
    GlobalFree(block);
}

KelvorErrorCode CreateDecompressor(uint16_t code, SDecompressor** context) {
    if (!context) {
        return ERR_BAD_PARAMETER;
    }
    *context = nullptr;
    switch (code) {
    case kChannelRaw:
        return ERR_NONE;
    case kChannelRunLength:
        return CreateRunLengthDecompressor(context);
    case kChannelDeflate:
        return CreateDeflateDecompressor(context);
    default:
        return ERR_BAD_PARAMETER;
    }
}

KelvorErrorCode DecompressRow(uint16_t code, SDecompressor* context, vcKFile& file, uint32_t count,
                              const SRowWindow& window) {
    if (!KnownCode(code) || (code != kChannelRaw && (!context || context->code != code))) {
        return ERR_BAD_PARAMETER;
    }
    if (uint64_t(window.first) + window.size > count || (window.size > 0 && !window.destination)) {
        return ERR_BAD_PARAMETER;
    }
    try {
        CRowSink row(count, window);
        switch (code) {
        case kChannelRaw:
            DecodeRawRow(file, count, window);
            break;
        case kChannelRunLength:
            DecodeRunLengthRow(*context, file, row);
            break;
        default:
            DecodeDeflateRow(*context, file, row);
            break;
        }
    } catch (const CKException&) {
        if (context) {
            context->failed = true;
        }
        return CaughtErrorCode();
    }
    return ERR_NONE;
}

KelvorErrorCode SkipRows(uint16_t code, SDecompressor* context, vcKFile& file, uint32_t count,
                         uint64_t rows) {
    const SRowWindow nothing{nullptr, 0, 0};
    if (code == kChannelRunLength) {
        // Packets end with their row: each row is decoded on its own.
        for (; rows > 0; --rows) {
            KelvorErrorCode result = DecompressRow(code, context, file, count, nothing);
            if (result != ERR_NONE) {
                return result;
            }
        }
        return ERR_NONE;
    }
    // Whole rows at a time, at most kLargestRun bytes (or one row) a call.
    uint64_t perCall = count == 0 ? rows : std::max<uint64_t>(1, kLargestRun / count);
    while (rows > 0) {
        uint64_t group = std::min(rows, perCall);
        KelvorErrorCode result =
            DecompressRow(code, context, file, static_cast<uint32_t>(group * count), nothing);
        if (result != ERR_NONE) {
            return result;
        }
        rows -= group;
    }
    return ERR_NONE;
}

KelvorErrorCode FinishDecompressor(uint16_t code, SDecompressor* context, vcKFile& file) {
    if (!context) {
        return KnownCode(code) ? ERR_NONE : ERR_BAD_PARAMETER;
    }
    // The context is finished by its own code, so that its block and stream
    // are released whatever the caller passes.
    KelvorErrorCode result = ERR_NONE;
    switch (context->code) {
    case kChannelRunLength:
        result = FinishRunLengthDecompressor(*context, file);
        break;
    case kChannelDeflate:
        result = FinishDeflateDecompressor(*context, file);
        break;
    default:
        break;
    }
    bool matches = context->code == code;
    ReleaseDecompressor(context);
    return matches ? result : ERR_BAD_PARAMETER;
}
