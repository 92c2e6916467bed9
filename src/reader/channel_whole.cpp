#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/decode_path.h"
#include "platform/kelvor_error.h"
#include "reader/channel_rows.h"
#include "reader/inflate_whole.h"

namespace {

// The most bytes a channel is inflated into at once; larger channels are
// decoded step by step.
constexpr uint64_t kLargestWhole = uint64_t(1) << 31;

// A block for the inflated rows, not zeroed: every byte is written before
// it is read.
class CScratch {
public:
    explicit CScratch(uint64_t size, UINT flags = GMEM_MOVEABLE)
        : m_handle(GlobalAlloc(flags, static_cast<SIZE_T>(size))),
          m_bytes(m_handle ? static_cast<uint8_t*>(GlobalLock(m_handle)) : nullptr) {}
    ~CScratch() {
        if (m_handle) {
            if (m_bytes) {
                GlobalUnlock(m_handle);
            }
            GlobalFree(m_handle);
        }
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    uint8_t* Bytes() const { return m_bytes; }

private:
    HGLOBAL m_handle;
    uint8_t* m_bytes;
};

// The kept part of decoded rectangle row y (one inside the bitmap).
void StoreRow(const SDibView& dib, const SChannelRows& rows, int64_t y, const uint8_t* decoded) {
    uint8_t* row = dib.Row(static_cast<uint32_t>(y));
    if (dib.bitCount == 24) {
        StoreComponent(rows, decoded + rows.first, row);
    } else {
        std::memcpy(row + rows.start + rows.first, decoded + rows.first, rows.size);
    }
}

// The kept part of every rectangle row that lies inside the bitmap, from
// the inflated rows.
void StoreRows(const SDibView& dib, const SChannelRows& rows, const RECT& rect,
               const uint8_t* inflated) {
    const int64_t first = std::max<int64_t>(rect.top, 0);
    const int64_t end = std::min<int64_t>(rect.bottom, int64_t(dib.height));
    for (int64_t y = first; y < end; ++y) {
        StoreRow(dib, rows, y, inflated + uint64_t(y - rect.top) * rows.count);
    }
}

} // namespace

bool DecodeWholeDeflateChannel(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                               const RECT& rect) {
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (!FastDecodePath() || rows.count == 0 || height <= 0) {
        return false;
    }
    const uint64_t size = uint64_t(rows.count) * uint64_t(height);
    uint32_t available = 0;
    const uint8_t* input = file.InView(&available);
    if (!input || available == 0 || size > kLargestWhole) {
        return false;
    }
    CScratch inflated(size);
    size_t consumed = 0;
    if (!inflated.Bytes() ||
        !InflateWholeStream(input, available, inflated.Bytes(), size_t(size), &consumed) ||
        consumed > INT32_MAX) {
        return false;
    }
    try {
        file.Seek(static_cast<int32_t>(consumed), 1);
    } catch (const CKException&) {
        return false; // the step-by-step decode meets the same file
    }
    if (rows.size > 0) {
        StoreRows(dib, rows, rect, inflated.Bytes());
    }
    return true;
}

namespace {

// Decodes one run-length row of `count` bytes from [*at, end) into `row`:
// packets are taken whole, a run or literal that reaches past the row is
// cut at its end. False when the data ends first.
bool DecodeRunLengthRowInView(const uint8_t*& at, const uint8_t* end, uint8_t* row,
                              uint32_t count) {
    uint32_t filled = 0;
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
            std::memset(row + filled, *at++, length);
            filled += length;
        } else {
            if (uint64_t(end - at) < control) {
                return false;
            }
            const uint32_t length = std::min(control, count - filled);
            std::memcpy(row + filled, at, length);
            at += control;
            filled += length;
        }
    }
    return true;
}

} // namespace

bool DecodeRunLengthChannelInView(vcKFile& file, const SDibView& dib, const SChannelRows& rows,
                                  const RECT& rect) {
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (!FastDecodePath() || rows.count == 0 || height <= 0) {
        return false;
    }
    uint32_t available = 0;
    const uint8_t* start = file.InView(&available);
    if (!start || available == 0) {
        return false;
    }
    const uint8_t* at = start;
    const uint8_t* const end = start + available;
    CScratch row(rows.count);
    if (!row.Bytes()) {
        return false;
    }
    for (int64_t y = rect.top; y < rect.bottom; ++y) {
        if (!DecodeRunLengthRowInView(at, end, row.Bytes(), rows.count)) {
            return false;
        }
        if (rows.size > 0 && y >= 0 && y < int64_t(dib.height)) {
            StoreRow(dib, rows, y, row.Bytes());
        }
    }
    if (at - start > INT32_MAX) {
        return false; // more than one move can pass over
    }
    try {
        file.Seek(static_cast<int32_t>(at - start), 1);
    } catch (const CKException&) {
        return false;
    }
    return true;
}
