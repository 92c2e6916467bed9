// Reads chunks into global memory and takes their fields by offset.
#include "reader/chunk.h"

#include <algorithm>
#include <cstring>

#include "platform/kelvor_error.h"
#include "reader/byte_order.h"
#include "reader/framing.h"
#include "reader/progress.h"

namespace {

// Moves back over the length just read, checks the chunk against the file
// and allocates it; answers the chunk and its start position.
SChunk StartChunk(const SReadContext& context, uint32_t length, uint32_t* start) {
    *start = context.file->Seek(-4, 1);
    // The length counts its own four bytes, so the check runs from the start of the length field.
    // Coming before the allocation, it stops a damaged length from asking for gigabytes.
    RequireBytesLeft(context, *start, length);
    SChunk chunk;
    chunk.length = length;
    chunk.block = CGlobalBlock::Allocate(length);
    return chunk;
}

} // namespace

void RequireBytesLeft(const SReadContext& context, uint32_t position, uint64_t need) {
    // Unsigned subtraction would wrap for a position past the end: position 120 in a file of 100
    // bytes must give 0 left.
    uint64_t left = position < context.fileLength ? context.fileLength - position : 0;
    if (left < need) {
        RaiseError(ERR_READ);
    }
}

SChunk ReadChunk(const SReadContext& context) {
    uint32_t length = ReadFileU32(*context.file);
    // Here the file stays just after the four length bytes, since only StartChunk moves back over
    // them.
    if (length == 0) {
        return SChunk();
    }
    uint32_t position;
    SChunk chunk = StartChunk(context, length, &position);
    CGlobalLock lock(chunk.block.Handle());
    // StartChunk left the file at the length field, so those four bytes are read again into offset
    // 0 and field offsets count from the chunk's start.
    ReadInPieces(context, position, lock.Bytes(), length);
    return chunk;
}

void ReadInPieces(const SReadContext& context, uint32_t position, uint8_t* to, uint32_t length) {
    for (uint32_t done = 0; done < length;) {
        // A length of 250000 is read as 102400, 102400 and 45200 bytes.
        uint32_t piece = std::min(length - done, kChunkPiece);
        context.file->Read(to + done, piece, 1);
        done += piece;
        position += piece;
        ReportPosition(context, position);
    }
}

SChunk ReadSizedChunk(const SReadContext& context, uint32_t minimum) {
    uint32_t length = ReadFileU32(*context.file);
    // Zero is tested by itself because a minimum of 0 would let it through.
    if (length == 0 || length < minimum) {
        RaiseError(ERR_BAD_FILE);
    }
    uint32_t position;
    SChunk chunk = StartChunk(context, length, &position);
    CGlobalLock lock(chunk.block.Handle());
    context.file->Read(lock.Bytes(), length, 1);
    return chunk;
}

// The view locks the chunk's block without owning it, so the chunk must outlive the view. A chunk
// without a block has length 0, and reading a field from it raises in At.
CChunkView::CChunkView(const SChunk& chunk)
    : m_lock(chunk.block.Handle()), m_length(chunk.length) {}

const uint8_t* CChunkView::At(uint32_t offset, uint32_t width) const {
    // Written without offset + width, which could wrap: 0xFFFFFFFE + 4 gives 2 and would pass. The
    // first test keeps the subtraction from wrapping. With length 8 and width 4, offset 4 passes
    // and 5 raises.
    if (m_length < width || m_length - width < offset) {
        RaiseError(ERR_BAD_FILE);
    }
    return m_lock.Bytes() + offset;
}

uint16_t CChunkView::U16(uint32_t offset) const {
    return LoadU16(At(offset, 2));
}

uint32_t CChunkView::U32(uint32_t offset) const {
    return LoadU32(At(offset, 4));
}

int32_t CChunkView::I32(uint32_t offset) const {
    return LoadI32(At(offset, 4));
}

void CChunkView::F64(uint32_t offset, double* out) const {
    LoadF64(At(offset, 8), out);
}

RECT CChunkView::Rect(uint32_t offset) const {
    return RECT{I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)};
}

void CChunkView::Copy(uint32_t offset, uint32_t count, uint8_t* to) const {
    // A count of 0 skips the bounds check too, so an empty run is accepted at whatever offset it
    // states.
    if (count != 0) {
        std::memcpy(to, At(offset, count), count);
    }
}

void CopyName(const CChunkView& view, uint32_t offset, uint32_t length, char* to) {
    // A length of 300 copies 255 bytes and puts the zero at to[255], so `to` needs 256 bytes. The
    // 45 dropped bytes are not checked against the chunk.
    const uint32_t kept = std::min(length, kLongestName);
    view.Copy(offset, kept, reinterpret_cast<uint8_t*>(to));
    to[kept] = 0;
}
