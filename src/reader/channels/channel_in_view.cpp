// The channel decoder's fast paths over a file in view: raw rows stored
// straight from the view, run-length packets decoded from it, a deflate
// stream inflated whole. Each either decodes the whole channel exactly as
// the step-by-step decoder would and leaves the file where that one would,
// or stores nothing, leaves the file alone and answers false.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/kelvor_error.h"
#include "platform/thread_pool.h"
#include "reader/channels/channel.h"
#include "reader/channels/channel_rows.h"
#include "reader/channels/channel_scratch.h"
#include "reader/channels/decompress.h"
#include "reader/channels/inflate_ahead.h"
#include "reader/channels/inflate_whole.h"

namespace {

// The most bytes a channel is inflated into at once; larger channels are
// decoded step by step.
constexpr uint64_t kLargestWhole = uint64_t(1) << 31;
// Deflate makes at most 1032 bytes of each byte it is given (a 258-byte
// match costs at least two bits).
constexpr uint64_t kLargestRatio = 1032;

// The kept part of decoded rectangle row y (one inside the bitmap).
void StoreRow(const SDibView& dib, const SChannelRows& rows, int64_t y, const uint8_t* decoded) {
    uint8_t* row = dib.Row(static_cast<uint32_t>(y));
    if (dib.bitCount == 24) {
        StoreComponent(rows, decoded + rows.first, row, EDecodePath::kFast);
    } else {
        std::memcpy(row + rows.start + rows.first, decoded + rows.first, rows.size);
    }
}

// Bitmap row y written whole from the decoded row: its colour from the
// channel, the other two and the row's end from `fill`.
void StoreFilledRow(const SDibView& dib, const SChannelRows& rows, ESimdLevel level, int64_t y,
                    const uint8_t* decoded, uint8_t fill) {
    uint8_t* row = dib.Row(static_cast<uint32_t>(y));
    StoreComponentFilling(level, row, rows.component, decoded + rows.first, rows.size, fill);
    const uint64_t end = uint64_t(rows.size) * 3;
    std::memset(row + end, fill, size_t(dib.stride - end));
}

// The kept part of rectangle rows [first, end) (all inside the bitmap),
// from the channel's rows one after another at `decoded`, which holds
// rectangle row `from` first; with `fill`, those rows of the bitmap written
// whole. On up to `threads` threads.
void StoreRowRange(const SDibView& dib, const SChannelRows& rows, int64_t first, int64_t end,
                   int64_t from, const uint8_t* decoded, const uint8_t* fill, unsigned threads) {
    const ESimdLevel level = BestSimdLevel();
    ForEachRowInBands(first, end, threads, [&](int64_t y) {
        const uint8_t* at = decoded + uint64_t(y - from) * rows.count;
        if (fill) {
            StoreFilledRow(dib, rows, level, y, at, *fill);
        } else {
            StoreRow(dib, rows, y, at);
        }
    });
}

// The kept part of every rectangle row that lies inside the bitmap, from
// the channel's rows one after another at `decoded`; with `fill`, every
// row of the bitmap written whole. On up to `threads` threads.
void StoreRows(const SDibView& dib, const SChannelRows& rows, const RECT& rect,
               const uint8_t* decoded, const uint8_t* fill, unsigned threads) {
    const int64_t first = std::max<int64_t>(rect.top, 0);
    const int64_t end = std::min<int64_t>(rect.bottom, int64_t(dib.height));
    StoreRowRange(dib, rows, first, end, rect.top, decoded, fill, threads);
}

// Two colour channels of the same rectangle (rows `a` and `b`, decoded at
// `first` and `second`) stored in one pass; with `fill`, every row of the
// bitmap written whole, the third colour and the row ends from *fill.
void StorePairedRows(const SDibView& dib, const SChannelRows& a, const uint8_t* first,
                     const SChannelRows& b, const uint8_t* second, const RECT& rect,
                     const uint8_t* fill, unsigned threads) {
    const int64_t top = std::max<int64_t>(rect.top, 0);
    const int64_t end = std::min<int64_t>(rect.bottom, int64_t(dib.height));
    const ESimdLevel level = BestSimdLevel();
    ForEachRowInBands(top, end, threads, [&](int64_t y) {
        uint8_t* row = dib.Row(static_cast<uint32_t>(y));
        const uint64_t at = uint64_t(y - rect.top) * a.count + a.first;
        uint8_t* pixels = row + (a.start + a.first) * 3;
        StoreComponentPair(level, pixels, a.component, first + at, b.component, second + at, a.size,
                           fill);
        if (fill) {
            const uint64_t stored = uint64_t(a.size) * 3;
            std::memset(row + stored, *fill, size_t(dib.stride - stored));
        }
    });
}

// A deflate channel's inflated rows at the scratch's bytes: stored with the
// channel held before it, held themselves for the next channel, or stored.
void StoreInflated(SChannelScratch& scratch, const SChannelHold* hold, const SDibView& dib,
                   const SChannelRows& rows, const RECT& rect, const uint8_t* decoded,
                   const uint8_t* fill) {
    SHeldChannel& held = scratch.held;
    if (hold && held.bitmap && held.bitmap == hold->bitmap) { // ReadChannel saw that they pair
        const SChannelRows heldRows = MapChannelRows(dib, held.kind, rect);
        StorePairedRows(dib, heldRows, held.bytes, rows, decoded, rect,
                        held.unfilled ? &held.fill : nullptr, scratch.threads);
        EndHeld(scratch);
        return;
    }
    if (hold && hold->mayHold && dib.bitCount == 24) {
        HoldScratch(scratch, SHeldChannel{hold->bitmap, rect, hold->kind, fill != nullptr,
                                          fill ? *fill : uint8_t(0), 0, nullptr, 0});
        return;
    }
    StoreRows(dib, rows, rect, decoded, fill, scratch.threads);
}

// The most bytes the stored rows of a channel of `size` bytes take as a
// writer stores them: raw rows exactly; run-length rows packed no worse than
// literal packets of 128 bytes; a deflate stream no worse than fixed codes
// of nine bits a byte. A stream that takes more is still decoded, step by
// step.
uint64_t StoredBytesAtMost(uint16_t code, uint64_t size, uint32_t rowBytes, int64_t height) {
    switch (code) {
    case kChannelRaw:
        return size;
    case kChannelRunLength:
        return size + (uint64_t(rowBytes) + 127) / 128 * uint64_t(height);
    default:
        return size + size / 8 + 1024;
    }
}

// The channel's bytes in view from the file's position, with their number
// in *available; null when the channel has no rows of bytes or nothing is
// in view. *size is the bytes of all its rows. The view is asked for the
// length the channel states (`stated`, 0: unknown), never more than its
// rows could take.
const uint8_t* ChannelInView(vcKFile& file, uint16_t code, const SChannelRows& rows,
                             const RECT& rect, uint32_t stated, uint32_t* available,
                             uint64_t* size) {
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (rows.count == 0 || height <= 0) {
        return nullptr;
    }
    *size = uint64_t(rows.count) * uint64_t(height);
    uint64_t wanted = StoredBytesAtMost(code, *size, rows.count, height);
    if (stated > 0) {
        wanted = std::min<uint64_t>(wanted, stated);
    }
    const uint8_t* bytes = file.InView(available, wanted);
    return bytes && *available > 0 ? bytes : nullptr;
}

// Moves the file past `taken` bytes of the view; false when it cannot.
bool TakeFromView(vcKFile& file, uint64_t taken) {
    if (taken > INT32_MAX) {
        return false; // more than one move can pass over
    }
    try {
        file.Seek(static_cast<int32_t>(taken), 1);
    } catch (const CKException&) {
        return false; // the step-by-step decode meets the same file
    }
    return true;
}

// A channel whose rows come out of the view in one piece:
// rowsOf(input, available, size, &consumed) answers the `size` bytes of its
// rows one after another and the bytes of the view they took, or null with
// the reason. store(rows) stores them once the file has moved past those
// bytes.
template <class TRowsOf, class TStore>
EInView DecodeWholeInView(vcKFile& file, uint16_t code, const SChannelRows& rows, const RECT& rect,
                          uint32_t stated, TRowsOf rowsOf, TStore store) {
    uint32_t available = 0;
    uint64_t size = 0;
    const uint8_t* input = ChannelInView(file, code, rows, rect, stated, &available, &size);
    if (!input) {
        return EInView::kStepAside;
    }
    uint64_t consumed = 0;
    EInView outcome = EInView::kStepAside;
    const uint8_t* decoded = rowsOf(input, available, size, &consumed, &outcome);
    if (!decoded) {
        return outcome;
    }
    if (!TakeFromView(file, consumed)) {
        return EInView::kStepAside;
    }
    if (rows.size > 0) {
        store(decoded);
    }
    return EInView::kDecoded;
}

EInView DecodeDeflateInView(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                            const RECT& rect, SChannelScratch& inflated, const uint8_t* fill,
                            const SChannelHold* hold, uint32_t stated) {
    return DecodeWholeInView(
        file, kChannelDeflate, rows, rect, stated,
        [&](const uint8_t* input, uint32_t available, uint64_t size, uint64_t* consumed,
            EInView* outcome) -> const uint8_t* {
            // More than a stream of these bytes can hold is never clean:
            // no scratch for it.
            if (size > kLargestWhole || size > uint64_t(available) * kLargestRatio + 1024) {
                return nullptr;
            }
            size_t taken = 0;
            if (inflated.ahead) {
                uint8_t* ready = nullptr;
                const HGLOBAL block = TakeInflatedAhead(*inflated.ahead, file.Seek(0, 1), size,
                                                        input, available, &ready, &taken);
                if (block) {
                    AdoptScratch(inflated, block, ready, size);
                    *consumed = taken;
                    return ready;
                }
            }
            uint8_t* bytes = ScratchBytes(inflated, size);
            if (!bytes) {
                *outcome = EInView::kOutOfMemory;
                return nullptr;
            }
            if (!InflateWholeStream(input, available, bytes, size_t(size), &taken)) {
                return nullptr;
            }
            *consumed = taken;
            return bytes;
        },
        [&](const uint8_t* decoded) {
            StoreInflated(inflated, hold, dib, rows, rect, decoded, fill);
        });
}

// Decodes one run-length row of `count` bytes from [*at, end) and keeps
// bytes [first, first + size) of it at `kept`: packets are taken whole, a
// run or literal that reaches past the row is cut at its end. False when
// the data ends first.
bool DecodeRunLengthRowInView(const uint8_t*& at, const uint8_t* end, uint32_t count,
                              uint32_t first, uint32_t size, uint8_t* kept) {
    uint32_t filled = 0;
    // The part of [from, from + length) of the row that is kept, copied
    // from `bytes` (or set to `value` when bytes is null).
    auto keep = [&](uint32_t from, uint32_t length, const uint8_t* bytes, uint8_t value) {
        const uint32_t low = std::max(from, first);
        const uint32_t high = std::min(from + length, first + size);
        if (low < high) {
            if (bytes) {
                std::memcpy(kept + (low - first), bytes + (low - from), high - low);
            } else {
                std::memset(kept + (low - first), value, high - low);
            }
        }
    };
    while (filled < count) {
        if (at == end) {
            return false;
        }
        const uint32_t control = *at++;
        if (control > 128) {
            if (at == end) {
                return false;
            }
            const uint32_t length = std::min(control - 128, count - filled);
            keep(filled, length, nullptr, *at++);
            filled += length;
        } else {
            if (uint64_t(end - at) < control) {
                return false;
            }
            const uint32_t length = std::min(control, count - filled);
            keep(filled, length, at, 0);
            at += control;
            filled += length;
        }
    }
    return true;
}

// The most bytes of raw rows read at once when the view does not hold the
// whole channel (a band large enough that the disk file reads it straight,
// past its window), and of a run-length channel asked for in view at once:
// no more than a disk file's window holds before it grows.
constexpr uint64_t kPiece = 960 * 1024;
std::atomic<uint64_t> g_piece{kPiece};

// Moves the file `distance` bytes (at most INT32_MAX either way); false
// when it cannot.
bool MoveBy(vcKFile& file, int64_t distance) {
    try {
        file.Seek(static_cast<int32_t>(distance), 1);
    } catch (const CKException&) {
        return false;
    }
    return true;
}

// Reads `count` bytes into `to`; false when they are not all there.
bool ReadAll(vcKFile& file, uint8_t* to, uint64_t count) {
    try {
        return file.Read(to, static_cast<uint32_t>(count), 0) == count;
    } catch (const CKException&) {
        return false;
    }
}

// A raw channel larger than what is in view, a band of rows at a time:
// read straight into its rows where each channel row is a whole bitmap row
// (those of a band lie one after another, bottom-up, and are put in order
// where they are), else brought into view a band at a time and stored from
// there into the kept part of each row. Rows outside the bitmap are passed
// over. Only a channel whose bytes the file holds is read so; a read that
// comes up short moves the file back to the channel's start and steps
// aside.
EInView DecodeRawInBands(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                         const RECT& rect, const uint8_t* fill, unsigned threads) {
    const int64_t height = int64_t(rect.bottom) - rect.top;
    const uint64_t size = uint64_t(rows.count) * uint64_t(height);
    if (size > INT32_MAX) {
        return EInView::kStepAside;
    }
    uint64_t start = 0;
    try {
        start = file.Seek(0, 1);
        if (uint64_t(file.GetSize()) < start + size) {
            return EInView::kStepAside;
        }
    } catch (const CKException&) {
        return EInView::kStepAside;
    }
    const bool straight = dib.bitCount != 24 && rows.start == 0 && rows.first == 0 &&
                          rows.size == rows.count && dib.stride == rows.count;
    const uint64_t bandBytes = g_piece.load(std::memory_order_relaxed);
    const int64_t bandRows = int64_t(std::max<uint64_t>(bandBytes / rows.count, 1));
    const int64_t first = std::clamp<int64_t>(-int64_t(rect.top), 0, height) + rect.top;
    int64_t end = std::min<int64_t>(rect.bottom, int64_t(dib.height));
    if (rows.size == 0 || end < first) {
        end = first;
    }
    int64_t done = 0; // bytes of the channel passed so far
    // Back to the channel's start, wherever a failed read left the file.
    auto stepAside = [&] {
        try {
            MoveBy(file, int64_t(start) - int64_t(file.Seek(0, 1)));
        } catch (const CKException&) {
        }
        return EInView::kStepAside;
    };
    const int64_t before = (first - rect.top) * int64_t(rows.count);
    if (before > 0 && !MoveBy(file, before)) {
        return stepAside();
    }
    done += before;
    for (int64_t y = first; y < end; y += bandRows) {
        const int64_t last = std::min(y + bandRows, end);
        const uint64_t bytes = uint64_t(last - y) * rows.count;
        if (straight) {
            uint8_t* to = dib.Row(static_cast<uint32_t>(last - 1));
            if (!ReadAll(file, to, bytes)) {
                return stepAside();
            }
            for (int64_t i = 0, j = last - y - 1; i < j; ++i, --j) {
                std::swap_ranges(to + i * rows.count, to + (i + 1) * rows.count,
                                 to + j * rows.count);
            }
        } else {
            uint32_t available = 0;
            const uint8_t* band = file.InView(&available, bytes);
            if (!band || available < bytes) {
                return stepAside();
            }
            StoreRowRange(dib, rows, y, last, y, band, fill, threads);
            if (!MoveBy(file, int64_t(bytes))) {
                return stepAside();
            }
        }
        done += int64_t(bytes);
    }
    const int64_t after = int64_t(size) - done;
    if (after > 0 && !MoveBy(file, after)) {
        return stepAside();
    }
    return EInView::kDecoded;
}

EInView DecodeRawInView(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                        const RECT& rect, const uint8_t* fill, SChannelScratch& scratch) {
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (rows.count == 0 || height <= 0) {
        return EInView::kStepAside;
    }
    uint32_t available = 0;
    if (!file.InView(&available, 0)) {
        return EInView::kStepAside;
    }
    if (available < uint64_t(rows.count) * uint64_t(height)) {
        return DecodeRawInBands(file, dib, rows, rect, fill, scratch.threads);
    }
    const unsigned threads = scratch.threads;
    return DecodeWholeInView(
        file, kChannelRaw, rows, rect, 0,
        [](const uint8_t* input, uint32_t available, uint64_t size, uint64_t* consumed,
           EInView*) -> const uint8_t* {
            *consumed = size;
            return size <= available ? input : nullptr;
        },
        [&](const uint8_t* decoded) { StoreRows(dib, rows, rect, decoded, fill, threads); });
}

// The kept bytes of each row go straight into an 8-bit row, or through a
// buffer of the kept bytes into their colour of a 24-bit row. The rows are
// decoded from a view of a piece of the channel at a time: a row that runs
// past the view's end is decoded again from a view that starts with it.
EInView DecodeRunLengthInView(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                              const RECT& rect, SChannelScratch& scratch, uint32_t stated) {
    const uint32_t piece = uint32_t(std::min<uint64_t>(stated > 0 ? stated : UINT32_MAX,
                                                       g_piece.load(std::memory_order_relaxed)));
    uint32_t available = 0;
    uint64_t size = 0;
    const uint8_t* start =
        ChannelInView(file, kChannelRunLength, rows, rect, piece, &available, &size);
    if (!start) {
        return EInView::kStepAside;
    }
    const uint8_t* at = start;
    const uint8_t* end = start + available;
    uint64_t moved = 0; // the bytes of the channel the file was moved past
    auto stepAside = [&] {
        if (moved > 0) {
            MoveBy(file, -int64_t(moved));
        }
        return EInView::kStepAside;
    };
    uint8_t* buffer = nullptr;
    if (dib.bitCount == 24 && rows.size > 0) {
        buffer = ScratchBytes(scratch, rows.size);
        if (!buffer) {
            return EInView::kOutOfMemory;
        }
    }
    for (int64_t y = rect.top; y < rect.bottom;) {
        const bool inside = rows.size > 0 && y >= 0 && y < int64_t(dib.height);
        uint8_t* row = inside ? dib.Row(static_cast<uint32_t>(y)) : nullptr;
        uint8_t* kept = !inside ? nullptr : buffer ? buffer : row + rows.start + rows.first;
        const uint8_t* const rowStart = at;
        if (!DecodeRunLengthRowInView(at, end, rows.count, rows.first, inside ? rows.size : 0,
                                      kept)) {
            const uint64_t passed = uint64_t(rowStart - start);
            if (passed == 0 || moved + passed > INT32_MAX || !TakeFromView(file, passed)) {
                return stepAside(); // the data ends, or the row is larger than a piece
            }
            moved += passed;
            start = file.InView(&available, piece);
            if (!start || available == 0) {
                return stepAside();
            }
            at = start;
            end = start + available;
            continue;
        }
        if (inside && buffer) {
            StoreComponent(rows, buffer, row, EDecodePath::kFast);
        }
        ++y;
    }
    return TakeFromView(file, uint64_t(at - start)) ? EInView::kDecoded : stepAside();
}

} // namespace

EInView DecodeChannelInView(vcKFile& file, uint16_t code, const SDibView& dib,
                            const SChannelRows& rows, const RECT& rect, SChannelScratch* shared,
                            const uint8_t* fill, const SChannelHold* hold, uint32_t stated) {
    CChannelScratch own;
    SChannelScratch& scratch = shared ? *shared : *own.Get();
    switch (code) {
    case kChannelRaw:
        return DecodeRawInView(file, dib, rows, rect, fill, scratch);
    case kChannelRunLength:
        // Its rows are stored one by one as they are decoded, and it may
        // step aside after some: it is never handed an unfilled bitmap.
        return fill ? EInView::kStepAside
                    : DecodeRunLengthInView(file, dib, rows, rect, scratch, stated);
    case kChannelDeflate:
        return DecodeDeflateInView(file, dib, rows, rect, scratch, fill, shared ? hold : nullptr,
                                   stated);
    default:
        return EInView::kStepAside;
    }
}

void StoreHeldChannel(SChannelScratch& scratch) {
    SHeldChannel& held = scratch.held;
    if (!held.bitmap) {
        return;
    }
    uint8_t* block = static_cast<uint8_t*>(GlobalLock(held.bitmap));
    SDibView dib{};
    if (block && ViewDib(block, GlobalSize(held.bitmap), &dib)) {
        StoreRows(dib, MapChannelRows(dib, held.kind, held.rect), held.rect, held.bytes,
                  held.unfilled ? &held.fill : nullptr, scratch.threads);
    }
    if (block) {
        GlobalUnlock(held.bitmap);
    }
    EndHeld(scratch);
}

void SetChannelPieceBytesForTests(uint64_t bytes) {
    g_piece.store(bytes ? bytes : kPiece, std::memory_order_relaxed);
}
