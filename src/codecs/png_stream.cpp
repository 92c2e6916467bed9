// PNG streams into DIBs, through libpng, for the C interface. The
// stream comes from a file and is read as hostile: libpng's own limits on
// the sides, on the chunks it keeps and on the memory one chunk may take
// are set, and every size is checked before memory is taken.
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "codecs/stream_decoders.h"
#include "codecs/stream_dib.h"
#include "gwqvx/dib.hpp"

namespace {

using gwqvx::CLockedDib;
using gwqvx::ReleaseBlock;
using gwqvx::SDibView;

constexpr png_uint_32 kChunkCacheEntries = 128;
constexpr png_alloc_size_t kChunkBytes = png_alloc_size_t(8) << 20;
// The decoded rows of an interlaced stream with alpha are held whole
// before they are merged; no more than the largest DIB.
constexpr uint64_t kMaxScratchBytes = uint64_t(1) << 31;

// libpng's failures return through the setjmp point of the function that
// made the failing call; warnings are dropped. Functions that hold a setjmp
// point keep only plain values in their frame, so that the jump skips no
// destructor.
void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct SPngInput {
    const uint8_t* data;
    size_t remaining;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<SPngInput*>(png_get_io_ptr(png));
    if (input->remaining < count) {
        png_error(png, "stream ends early");
    }
    std::memcpy(out, input->data, count);
    input->data += count;
    input->remaining -= count;
}

// The decoded rows after the transformations: 8 bits per sample, 1 (grey),
// 2 (grey, alpha), 3 (blue, green, red) or 4 (blue, green, red, alpha)
// samples per pixel.
struct SPngShape {
    uint32_t width;
    uint32_t height;
    uint32_t channels;
    uint64_t rowBytes;
    bool interlaced;
};

bool HasAlpha(const SPngShape& shape) {
    return shape.channels == 2 || shape.channels == 4;
}

// Reads up to the first image data and sets the transformations: palettes
// and grey below 8 bits expanded, a transparent colour made into alpha,
// 16-bit samples cut to 8, colour as blue, green, red.
bool ReadPngHeader(png_structp png, png_infop info, SPngShape* shape) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_user_limits(png, kMaxStreamSide, kMaxStreamSide);
    png_set_chunk_cache_max(png, kChunkCacheEntries);
    png_set_chunk_malloc_max(png, kChunkBytes);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_bgr(png);
    shape->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (shape->interlaced) {
        png_set_interlace_handling(png);
    }
    png_read_update_info(png, info);
    shape->width = png_get_image_width(png, info);
    shape->height = png_get_image_height(png, info);
    shape->channels = png_get_channels(png, info);
    shape->rowBytes = png_get_rowbytes(png, info);
    return png_get_bit_depth(png, info) == 8;
}

bool ShapeIsUsable(const SPngShape& shape) {
    return shape.channels >= 1 && shape.channels <= 4 &&
           shape.rowBytes == uint64_t(shape.width) * shape.channels;
}

struct SPngTarget {
    const SPngShape* shape;
    const SDibView* view;
    png_bytepp rows;  // where png_read_image puts each picture row
    uint8_t* scratch; // rows with alpha before the merge
};

void MergeScratchRow(const SPngTarget& target, uint32_t y, const uint8_t* row) {
    MergeRowOverWhite(row, target.shape->width, target.shape->channels, target.view->Row(y));
}

// Decodes every row into the DIB, merging alpha over white, and reads the
// rest of the stream up to its end, so that damage after the last row is
// caught too.
bool ReadPngPixels(png_structp png, const SPngTarget& target) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const SPngShape& shape = *target.shape;
    if (!HasAlpha(shape)) {
        png_read_image(png, target.rows);
    } else if (shape.interlaced) {
        png_read_image(png, target.rows);
        for (uint32_t y = 0; y < shape.height; ++y) {
            MergeScratchRow(target, y, target.rows[y]);
        }
    } else {
        for (uint32_t y = 0; y < shape.height; ++y) {
            png_read_row(png, target.scratch, nullptr);
            MergeScratchRow(target, y, target.scratch);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

// The row pointers: into the DIB's rows (bottom-up, so the last row first)
// when there is no alpha, into the scratch rows otherwise.
bool FillDib(png_structp png, const SPngShape& shape, HGLOBAL dib) {
    CLockedDib locked(dib);
    if (!locked.Valid()) {
        return false;
    }
    const bool alpha = HasAlpha(shape);
    const uint64_t scratchBytes =
        !alpha ? 0 : shape.rowBytes * (shape.interlaced ? shape.height : 1);
    if (scratchBytes > kMaxScratchBytes) {
        return false;
    }
    std::vector<uint8_t> scratch;
    std::vector<png_bytep> rows;
    try {
        scratch.resize(size_t(scratchBytes));
        rows.resize(shape.height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t y = 0; y < shape.height; ++y) {
        rows[y] = alpha ? scratch.data() + (shape.interlaced ? y * shape.rowBytes : 0)
                        : locked.View().Row(y);
    }
    const SPngTarget target{&shape, &locked.View(), rows.data(), scratch.data()};
    return ReadPngPixels(png, target);
}

HGLOBAL DecodeWith(png_structp png, png_infop info) {
    SPngShape shape{};
    if (!ReadPngHeader(png, info, &shape) || !ShapeIsUsable(shape)) {
        return 0;
    }
    HGLOBAL dib = NewStreamDib(shape.width, shape.height, shape.channels <= 2);
    if (dib && !FillDib(png, shape, dib)) {
        dib = ReleaseBlock(dib);
    }
    return dib;
}

} // namespace

HGLOBAL DecodePngStream(const uint8_t* data, size_t length) {
    if (StreamEncoding(data, length) != EStreamEncoding::kStreamPng) {
        return 0;
    }
    SPngInput input{data, length};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    HGLOBAL dib = 0;
    if (info) {
        png_set_read_fn(png, &input, ReadFromMemory);
        dib = DecodeWith(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return dib;
}
