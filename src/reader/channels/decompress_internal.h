// What the channel decoders share: the context header, its allocation, the
// row sink that keeps the window's part of a row, and each code's entry
// points. Only the decoder's own files include this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/win32.h"
#include "reader/channels/decompress.h"

// Every context begins with this header. The block stays locked from
// creation to release.
struct SDecompressor {
    HGLOBAL handle;
    uint16_t code;
    bool failed; // a row failed: the channel's data is not to be read further
};

// A zeroed context of type T in a new locked block; null when the block
// cannot be had.
template <class T> T* NewDecompressor(uint16_t code) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(T));
    if (!block) {
        return nullptr;
    }
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return nullptr;
    }
    T* context = new (memory) T();
    context->handle = block;
    context->code = code;
    return context;
}

void ReleaseDecompressor(SDecompressor* context);

// One row on its way out of a decoder: bytes are handed over in row order,
// the window's part is copied out, the rest (and anything past the row's
// end) is dropped.
class CRowSink {
public:
    CRowSink(uint32_t count, const SRowWindow& window) : m_count(count), m_window(window) {}

    uint32_t Remaining() const { return m_count - m_position; }

    // The next `size` bytes of the row.
    void Put(const uint8_t* bytes, uint32_t size) {
        Advance(size, [bytes](uint8_t* to, uint32_t skipped, uint32_t kept) {
            std::memcpy(to, bytes + skipped, kept);
        });
    }

    // The next `size` bytes of the row, all of one value.
    void Fill(uint8_t value, uint32_t size) {
        Advance(size,
                [value](uint8_t* to, uint32_t, uint32_t kept) { std::memset(to, value, kept); });
    }

private:
    // Moves over the next `size` bytes of the row (no further than its
    // end) and has `keep(destination, skipped, kept)` store the `kept`
    // bytes that fall inside the window, after the first `skipped` ones.
    template <class TKeep> void Advance(uint32_t size, TKeep keep) {
        size = std::min(size, Remaining());
        uint32_t from = std::max(m_position, m_window.first);
        uint32_t to = std::min(m_position + size, m_window.first + m_window.size);
        if (from < to) {
            keep(m_window.destination + (from - m_window.first), from - m_position, to - from);
        }
        m_position += size;
    }

    uint32_t m_count;
    uint32_t m_position = 0;
    SRowWindow m_window; // first + size <= count
};

// The size of the input blocks compressed channels are read in.
constexpr uint32_t kChannelReadSize = 1024;

// Each code's decoder. The row functions raise a CKException on failure;
// the finishing functions answer a code and leave the release of the
// context's block to the caller.
KelvorErrorCode CreateRunLengthDecompressor(SDecompressor** context);
void DecodeRunLengthRow(SDecompressor& context, vcKFile& file, CRowSink& row);
KelvorErrorCode FinishRunLengthDecompressor(SDecompressor& context, vcKFile& file);

KelvorErrorCode CreateDeflateDecompressor(SDecompressor** context);
void DecodeDeflateRow(SDecompressor& context, vcKFile& file, CRowSink& row);
KelvorErrorCode FinishDeflateDecompressor(SDecompressor& context, vcKFile& file);
