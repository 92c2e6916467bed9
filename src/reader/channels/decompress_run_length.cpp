// Run-length channels. Each row is a series of packets, each starting with
// a control byte c: above 128, one more byte follows and is repeated
// c - 128 times; otherwise c bytes follow and are copied (0 writes
// nothing). A row ends as soon as it is full; a packet that reaches past
// the row's end is consumed whole and cut there, and the next row starts
// with a new control byte.
//
// The bytes come through a 1024-byte buffer that spans rows; what it holds
// beyond the channel's last packet is given back to the file at the end.
#include "platform/kelvor_error.h"
#include "reader/channels/decompress_internal.h"

namespace {

struct SRunLengthContext : SDecompressor {
    uint8_t* start; // the buffer
    uint8_t* read;  // the next byte not yet taken
    int32_t buffered;
    uint8_t buffer[kChannelReadSize];
};

SRunLengthContext& RunLength(SDecompressor& context) {
    return static_cast<SRunLengthContext&>(context);
}

// Makes sure at least one byte is buffered. A file that has no more gives
// ERR_READ.
void Refill(SRunLengthContext& source, vcKFile& file) {
    if (source.buffered > 0) {
        return;
    }
    uint32_t got = file.Read(source.start, kChannelReadSize, 0);
    if (got == 0) {
        RaiseError(ERR_READ);
    }
    source.read = source.start;
    source.buffered = static_cast<int32_t>(got);
}

uint8_t TakeByte(SRunLengthContext& source, vcKFile& file) {
    Refill(source, file);
    --source.buffered;
    return *source.read++;
}

// Hands the next `count` bytes of the source to the row.
void CopyLiteral(SRunLengthContext& source, vcKFile& file, uint32_t count, CRowSink& row) {
    while (count > 0) {
        Refill(source, file);
        uint32_t piece = std::min(count, static_cast<uint32_t>(source.buffered));
        row.Put(source.read, piece);
        source.read += piece;
        source.buffered -= static_cast<int32_t>(piece);
        count -= piece;
    }
}

} // namespace

KelvorErrorCode CreateRunLengthDecompressor(SDecompressor** context) {
    SRunLengthContext* source = NewDecompressor<SRunLengthContext>(kChannelRunLength);
    if (!source) {
        return ERR_OUT_OF_MEMORY;
    }
    source->start = source->buffer;
    source->read = source->buffer;
    source->buffered = 0;
    *context = source;
    return ERR_NONE;
}

void DecodeRunLengthRow(SDecompressor& context, vcKFile& file, CRowSink& row) {
    SRunLengthContext& source = RunLength(context);
    while (row.Remaining() > 0) {
        uint8_t control = TakeByte(source, file);
        if (control > 128) {
            uint8_t value = TakeByte(source, file);
            row.Fill(value, control - 128u);
        } else {
            CopyLiteral(source, file, control, row);
        }
    }
}

KelvorErrorCode FinishRunLengthDecompressor(SDecompressor& context, vcKFile& file) {
    SRunLengthContext& source = RunLength(context);
    if (source.buffered == 0) {
        return ERR_NONE;
    }
    try {
        file.Seek(-source.buffered, 1);
    } catch (const CKException&) {
        return CaughtErrorCode();
    }
    source.buffered = 0;
    return ERR_NONE;
}
