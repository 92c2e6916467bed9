// JPEG streams into DIBs, through libjpeg-turbo, for the C interface. The
// stream comes from a file and is read as hostile: libjpeg's errors return through a setjmp point
// instead of ending the process, any warning about damaged data counts as an error, and its memory
// and the number of scans of a progressive stream are bounded.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "codecs/stream_decoders.h"
#include "codecs/stream_dib.h"
#include "gwqvx/dib.hpp"

namespace {

using gwqvx::CLockedDib;
using gwqvx::ReleaseBlock;
using gwqvx::SDibView;

// What libjpeg may hold at once (a progressive stream keeps every
// coefficient of the image).
constexpr long kJpegMemory = 1L << 30;
// Far more than any encoder writes; a stream of many scans can cost a pass
// over the whole image each.
constexpr int kMaxJpegScans = 100;

struct SJpegErrors {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<SJpegErrors*>(cinfo->err)->jump, 1);
}

// Level -1 is a warning, which libjpeg gives for damaged data that it
// papers over (a stream cut short, for example).
void OnJpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        OnJpegError(cinfo);
    }
}

void OnJpegOutput(j_common_ptr) {}

void OnJpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        OnJpegError(cinfo);
    }
}

struct SJpegShape {
    uint32_t width;
    uint32_t height;
    bool grey;
};

// Reads the header and chooses the output: grey for grey streams, blue,
// green, red for colour ones; CMYK and other colour spaces are refused.
bool ReadJpegHeader(jpeg_decompress_struct* cinfo, SJpegErrors* errors, jpeg_progress_mgr* progress,
                    const uint8_t* data, size_t length, SJpegShape* shape) {
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kJpegMemory;
    cinfo->progress = progress;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo->out_color_space = JCS_EXT_BGR;
        break;
    default:
        return false;
    }
    jpeg_calc_output_dimensions(cinfo);
    shape->width = cinfo->output_width;
    shape->height = cinfo->output_height;
    shape->grey = cinfo->out_color_space == JCS_GRAYSCALE;
    return true;
}

// Decodes every row into the DIB (the top row is its last) and reads the
// stream to its end marker.
bool ReadJpegPixels(jpeg_decompress_struct* cinfo, SJpegErrors* errors, const SDibView& view) {
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != view.width || cinfo->output_height != view.height ||
        uint32_t(cinfo->output_components) * 8 != view.bitCount) {
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = view.Row(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool FillDib(jpeg_decompress_struct* cinfo, SJpegErrors* errors, HGLOBAL dib) {
    CLockedDib locked(dib);
    return locked.Valid() && ReadJpegPixels(cinfo, errors, locked.View());
}

} // namespace

HGLOBAL DecodeJpegStream(const uint8_t* data, size_t length) {
    if (StreamEncoding(data, length) != EStreamEncoding::kStreamJpeg) {
        return 0;
    }
    jpeg_decompress_struct cinfo{};
    SJpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.manager.output_message = OnJpegOutput;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnJpegProgress;
    SJpegShape shape{};
    HGLOBAL dib = 0;
    if (ReadJpegHeader(&cinfo, &errors, &progress, data, length, &shape)) {
        dib = NewStreamDib(shape.width, shape.height, shape.grey);
        if (dib && !FillDib(&cinfo, &errors, dib)) {
            dib = ReleaseBlock(dib);
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return dib;
}
