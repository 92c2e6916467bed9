// Deflate channels: one zlib stream (header, deflate data, checksum) holds
// all the channel's rows one after another.
//
// Input is read in blocks of up to 1024 bytes; after each inflate call the
// bytes it did not take are given back to the file, so the file always
// stands right after the compressed bytes consumed so far.
#include <zlib.h>

#include "platform/kelvor_error.h"
#include "reader/channels/decompress_internal.h"

namespace {

// The zlib interface version the stream is opened with. zlib compares its
// first digit and the size of the stream record, which is this build's own
// (56 bytes on the 32-bit platform, more on a 64-bit one).
constexpr char kZlibInterface[] = "1.0.4";

struct SDeflateContext : SDecompressor {
    uint8_t* input;
    uint8_t* output;
    bool streamOpen;
    bool ended; // the stream has reported its end
    z_stream stream;
    uint8_t inputBuffer[kChannelReadSize];
    uint8_t outputBuffer[kChannelReadSize];
};

SDeflateContext& Deflate(SDecompressor& context) {
    return static_cast<SDeflateContext&>(context);
}

// Reads the next input block and offers it to the stream; answers the
// number of bytes it brought (0 at the end of the file).
uint32_t ReadInput(SDeflateContext& inflater, vcKFile& file) {
    uint32_t got = file.Read(inflater.input, kChannelReadSize, 0);
    inflater.stream.next_in = inflater.input;
    inflater.stream.avail_in = got;
    return got;
}

// Gives the input the stream did not take back to the file.
void GiveBackInput(SDeflateContext& inflater, vcKFile& file) {
    uint32_t unused = inflater.stream.avail_in;
    inflater.stream.avail_in = 0;
    if (unused > 0) {
        file.Seek(-static_cast<int32_t>(unused), 1);
    }
}

// One inflate call over the input just read with `space` bytes of output
// room; gives back the unused input and answers zlib's result. A corrupt
// stream gives ERR_READ.
int InflateInput(SDeflateContext& inflater, vcKFile& file, uint32_t space) {
    inflater.stream.next_out = inflater.output;
    inflater.stream.avail_out = space;
    int answer = inflate(&inflater.stream, Z_NO_FLUSH);
    if (answer != Z_OK && answer != Z_STREAM_END && answer != Z_BUF_ERROR) {
        inflater.stream.avail_in = 0;
        RaiseError(ERR_READ);
    }
    GiveBackInput(inflater, file);
    if (answer == Z_STREAM_END) {
        inflater.ended = true;
    }
    return answer;
}

// The rows may be complete before the stream has taken its last bytes (the
// end of its final block and its checksum), when these lie beyond the
// input block that completed the rows. Takes them now, with no output
// room, so that the file stands after the whole stream. Stops where the
// stream would produce more or the file ends, and leaves the file there.
void TakeStreamEnd(SDeflateContext& inflater, vcKFile& file) {
    while (!inflater.ended && inflater.stream.total_in > 0) {
        uLong before = inflater.stream.total_in;
        if (ReadInput(inflater, file) == 0) {
            return;
        }
        if (InflateInput(inflater, file, 0) == Z_BUF_ERROR || inflater.stream.total_in == before) {
            return;
        }
    }
}

} // namespace

KelvorErrorCode CreateDeflateDecompressor(SDecompressor** context) {
    SDeflateContext* inflater = NewDecompressor<SDeflateContext>(kChannelDeflate);
    if (!inflater) {
        return ERR_OUT_OF_MEMORY;
    }
    inflater->input = inflater->inputBuffer;
    inflater->output = inflater->outputBuffer;
    if (inflateInit_(&inflater->stream, kZlibInterface, static_cast<int>(sizeof(z_stream))) !=
        Z_OK) {
        ReleaseDecompressor(inflater);
        return ERR_READ;
    }
    inflater->streamOpen = true;
    inflater->stream.next_in = inflater->input;
    inflater->stream.avail_in = 0;
    inflater->stream.next_out = inflater->output;
    inflater->stream.avail_out = kChannelReadSize;
    *context = inflater;
    return ERR_NONE;
}

void DecodeDeflateRow(SDecompressor& context, vcKFile& file, CRowSink& row) {
    SDeflateContext& inflater = Deflate(context);
    while (row.Remaining() > 0) {
        // A stream that has ended produces nothing more: the rows it lacks
        // are missing, and reading on would only offer it the same bytes.
        if (inflater.ended) {
            RaiseError(ERR_READ);
        }
        if (ReadInput(inflater, file) == 0) {
            RaiseError(ERR_READ);
        }
        uint32_t space = std::min(row.Remaining(), kChannelReadSize);
        if (InflateInput(inflater, file, space) == Z_BUF_ERROR) {
            RaiseError(ERR_READ);
        }
        row.Put(inflater.output, space - inflater.stream.avail_out);
    }
}

KelvorErrorCode FinishDeflateDecompressor(SDecompressor& context, vcKFile& file) {
    SDeflateContext& inflater = Deflate(context);
    KelvorErrorCode result = ERR_NONE;
    if (!inflater.failed) {
        try {
            TakeStreamEnd(inflater, file);
        } catch (const CKException&) {
            result = CaughtErrorCode();
        }
    }
    if (inflater.streamOpen) {
        inflater.streamOpen = false;
        if (inflateEnd(&inflater.stream) != Z_OK && result == ERR_NONE) {
            result = ERR_READ;
        }
    }
    return result;
}
