/*
 * Writes a DIB, with an optional alpha plane, as a PNG through libpng. WritePng checks the source,
 * picks a layout and allocates what is needed; WriteWithLibpng then sets up the header and sends
 * the rows one by one. The layout ties the parts together: MakeHeader, FileRow and the blue and
 * red swap must agree on it, or the rows will not match the header. A libpng error, including one
 * raised by the stdio callbacks, jumps back into WriteWithLibpng, so buffers and texts belong to
 * WritePng's frame.
 */
#include "tools/qvx/png_writer.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tools/qvx/dib_pixels.h"
#include "tools/qvx/library.h"
#include "tools/qvx/png_errors.h"
#include "tools/qvx/utf8.h"

namespace {

// What the row writer needs: the source, its layout in the file and a
// scratch row for the layouts that interleave the alpha plane.
struct SPngRows {
    const SPngSource* source;
    EPngLayout layout;
    // Null unless the source has alpha. It holds one row, so a result of FileRow lasts until the
    // next call.
    uint8_t* scratch;
};

// Picture row `y` as the file stores it. The layouts without alpha are the
// DIB's own rows (24-bit ones with blue and red swapped by libpng).
const uint8_t* FileRow(const SPngRows& rows, uint32_t y) {
    const SDibView& image = *rows.source->image;
    const uint8_t* row = image.Row(y);
    // No copy is made: libpng swaps colours in its own row buffer and leaves the DIB's bytes
    // alone.
    if (rows.layout != EPngLayout::kGreyAlpha && rows.layout != EPngLayout::kRgbAlpha) {
        return row;
    }
    const uint8_t* alpha = rows.source->alpha->Row(y);
    uint8_t* out = rows.scratch;
    for (uint32_t x = 0; x < image.width; ++x) {
        // Here the pixel byte is itself the grey value, which IsGreyImage has established.
        if (rows.layout == EPngLayout::kGreyAlpha) {
            *out++ = row[x];
        } else {
            // ColourAt gives blue, green, red and the file wants red first: 10 20 30 with alpha
            // 255 is stored as 30 20 10 255.
            uint8_t bgr[3];
            ColourAt(image, row, x, bgr);
            *out++ = bgr[2];
            *out++ = bgr[1];
            *out++ = bgr[0];
        }
        *out++ = alpha[x];
    }
    return rows.scratch;
}

struct SPngHeader {
    int bitDepth;
    int colourType;
    png_color palette[256];
    // Stays 0 for layouts without a palette, and then no PLTE chunk is set.
    int paletteEntries;
};

SPngHeader MakeHeader(const SDibView& image, EPngLayout layout) {
    SPngHeader header{};
    // Palette rows keep the DIB's depth, since both formats pack the leftmost pixel into the
    // highest bits.
    header.bitDepth = layout == EPngLayout::kPalette ? int(image.bitCount) : 8;
    switch (layout) {
    case EPngLayout::kPalette:
        header.colourType = PNG_COLOR_TYPE_PALETTE;
        // The full range is declared even if the DIB has fewer colours. A 4-bit image with 10
        // colours gets 16 entries, the last six black from the zeroed header, so each possible
        // pixel value has an entry.
        header.paletteEntries = 1 << image.bitCount;
        for (uint32_t i = 0; i < image.colourCount && i < uint32_t(header.paletteEntries); ++i) {
            const uint8_t* entry = image.colours + uint64_t(i) * kDibColourBytes;
            // DIB colours are stored blue first, png_color takes red first.
            header.palette[i] = png_color{entry[2], entry[1], entry[0]};
        }
        break;
    case EPngLayout::kGrey:
        header.colourType = PNG_COLOR_TYPE_GRAY;
        break;
    case EPngLayout::kRgb:
        header.colourType = PNG_COLOR_TYPE_RGB;
        break;
    case EPngLayout::kGreyAlpha:
        header.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case EPngLayout::kRgbAlpha:
        header.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    }
    return header;
}

// Writes through stdio, so that a failure carries the system's reason.
void WriteToFile(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    // png_error does not return; a full disk, for example, ends the write here with the system's
    // text as the message.
    if (std::fwrite(data, 1, length, file) != length) {
        png_error(png, std::strerror(errno));
    }
}

void FlushFile(png_structp png) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fflush(file) != 0) {
        png_error(png, std::strerror(errno));
    }
}

bool IsAscii(const std::string& text) {
    // Unsigned, because as a signed char a byte from 0x80 up would be negative and pass for ASCII.
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// The texts as libpng takes them: tEXt for ASCII and for bytes that are
// not UTF-8 (read as Latin-1, as tEXt is), iTXt for UTF-8 beyond ASCII.
// The entries point into `metadata`.
std::vector<png_text> PngTexts(const SImageMetadata& metadata) {
    std::vector<png_text> texts;
    for (const SImageText& text : metadata.texts) {
        png_text entry{};
        // "é" as C3 A9 goes to iTXt, as the lone byte E9 to tEXt. ASCII is valid UTF-8 too, hence
        // the first test.
        const bool international = !IsAscii(text.value) && IsUtf8(text.value);
        entry.compression = international ? PNG_ITXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_NONE;
        entry.key = const_cast<char*>(text.key.c_str());
        entry.text = const_cast<char*>(text.value.c_str());
        if (international) {
            entry.itxt_length = text.value.size();
            entry.lang = const_cast<char*>("");
            entry.lang_key = const_cast<char*>("");
        } else {
            entry.text_length = text.value.size();
        }
        texts.push_back(entry);
    }
    return texts;
}

// The libpng calls, behind the setjmp point that its errors return to.
// `texts` lives outside, since a libpng error jumps past this function's
// destructors.
bool WriteWithLibpng(png_structp png, png_infop info, std::FILE* file, const SPngHeader& header,
                     const SPngRows& rows, const std::vector<png_text>& texts) {
    // Zero on the direct call; an error in any libpng call below comes back here with a nonzero
    // value. The caller destroys `png` and `info` in both cases.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const SDibView& image = *rows.source->image;
    png_set_write_fn(png, file, WriteToFile, FlushFile);
    png_set_IHDR(png, info, image.width, image.height, header.bitDepth, header.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (header.paletteEntries > 0) {
        png_set_PLTE(png, info, header.palette, header.paletteEntries);
    }
    SDibHeader dib;
    // Copied out, so that the block need not be aligned for the struct.
    std::memcpy(&dib, image.block, sizeof dib);
    if (dib.biXPelsPerMeter > 0) {
        // A missing vertical resolution takes the horizontal one: 2835 and 0 give 2835 for both.
        // Without a horizontal one, no pHYs chunk is set.
        const int32_t y = dib.biYPelsPerMeter > 0 ? dib.biYPelsPerMeter : dib.biXPelsPerMeter;
        png_set_pHYs(png, info, png_uint_32(dib.biXPelsPerMeter), png_uint_32(y),
                     PNG_RESOLUTION_METER);
    }
    const SImageMetadata* metadata = rows.source->metadata;
    if (metadata && metadata->placed) {
        png_set_oFFs(png, info, metadata->left, metadata->top, PNG_OFFSET_PIXEL);
    }
    // A PNG chunk's length has 31 bits; larger data is left out, and the cast below cannot cut the
    // size.
    if (metadata && metadata->TiffSize() != 0 && metadata->TiffSize() <= PNG_UINT_31_MAX) {
        png_set_eXIf_1(png, info, png_uint_32(metadata->TiffSize()),
                       const_cast<png_bytep>(metadata->TiffData()));
    }
    if (!texts.empty()) {
        png_set_text(png, info, const_cast<png_textp>(texts.data()), int(texts.size()));
    }
    png_set_compression_level(png, rows.source->deflateLevel);
    // At low levels libpng tries just Sub and Up for each row, which saves the time of the others.
    // Palette rows keep its default of no filter, since neighbouring indices need not be similar
    // colours.
    if (rows.layout != EPngLayout::kPalette && rows.source->deflateLevel < 6) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    }
    // Writes the header and the chunks set above, so they must all be in `info` by now.
    png_write_info(png, info);
    // Set after the header, as libpng asks of transformations. RGBA rows are left out because
    // FileRow has already put red first.
    if (rows.layout == EPngLayout::kRgb) {
        png_set_bgr(png);
    }
    for (uint32_t y = 0; y < image.height; ++y) {
        png_write_row(png, FileRow(rows, y));
        // Gets the count of rows done, from 1 up to the height.
        if (rows.source->rowsWritten) {
            rows.source->rowsWritten(y + 1, image.height);
        }
    }
    // The end gets no info struct: given `info` again, libpng would write its
    // eXIf chunk a second time after the image data.
    png_write_end(png, nullptr);
    return true;
}

bool IsGreyImage(const SPngSource& source) {
    // A plane counts as grey without a look at its colour table. Greys of fewer than 8 bits stay
    // palette images.
    return source.image->bitCount == 8 && (source.plane || IsGreyRamp(*source.image));
}

bool AlphaFits(const SPngSource& source) {
    const SDibView* alpha = source.alpha;
    // FileRow reads one alpha byte per pixel at the image's coordinates, so a smaller plane would
    // be read past its end.
    return !alpha || (alpha->bitCount == 8 && alpha->width == source.image->width &&
                      alpha->height == source.image->height);
}

} // namespace

EPngLayout ChoosePngLayout(const SPngSource& source) {
    const bool grey = IsGreyImage(source);
    // Alpha comes first: a PNG palette can give alpha per colour but not per pixel, so a palette
    // image with a plane becomes RGBA.
    if (source.alpha) {
        return grey ? EPngLayout::kGreyAlpha : EPngLayout::kRgbAlpha;
    }
    if (grey) {
        return EPngLayout::kGrey;
    }
    // Whatever is not 24-bit is taken as a palette image, so its depth must be one that PNG allows
    // there: 1, 2, 4 or 8.
    return source.image->bitCount == 24 ? EPngLayout::kRgb : EPngLayout::kPalette;
}

const char* PngLayoutName(EPngLayout layout) {
    switch (layout) {
    case EPngLayout::kPalette:
        return "palette";
    case EPngLayout::kGrey:
        return "grey";
    case EPngLayout::kRgb:
        return "RGB";
    case EPngLayout::kGreyAlpha:
        return "grey and alpha";
    case EPngLayout::kRgbAlpha:
        return "RGBA";
    }
    return "";
}

// The caller keeps ownership of `file`. After a failure it may hold part of a PNG.
bool WritePng(const SPngSource& source, std::FILE* file, std::string* problem) {
    if (source.image->width == 0 || source.image->height == 0) {
        // The library hands out such bitmaps for empty rectangles (an alpha
        // channel's, say); a PNG image has at least one pixel.
        *problem = "the image has no pixels (" + std::to_string(source.image->width) + " x " +
                   std::to_string(source.image->height) + "), which PNG cannot hold";
        return false;
    }
    if (!AlphaFits(source)) {
        *problem = "the transparency plane does not have the image's size";
        return false;
    }
    std::vector<uint8_t> scratch;
    SPngRows rows{&source, ChoosePngLayout(source), nullptr};
    if (source.alpha) {
        try {
            // Four bytes a pixel suffice for RGBA; grey and alpha uses half of them.
            scratch.resize(uint64_t(source.image->width) * 4);
        } catch (const std::bad_alloc&) {
            *problem = "not enough memory";
            return false;
        }
        rows.scratch = scratch.data();
    }
    const SPngHeader header = MakeHeader(*source.image, rows.layout);
    SPngErrors errors;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    // No setjmp point exists yet; a failure to create either struct shows as null, and
    // WriteWithLibpng is then not called.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const std::vector<png_text> texts =
        source.metadata ? PngTexts(*source.metadata) : std::vector<png_text>();
    const bool written = info && WriteWithLibpng(png, info, file, header, rows, texts);
    // Runs on success and failure alike and accepts null pointers. The message survives it, since
    // `errors` is not libpng's memory.
    png_destroy_write_struct(&png, &info);
    // The message is still empty if libpng returned a null struct instead of raising an error.
    if (!written) {
        *problem = errors.message[0] ? errors.message : "not enough memory";
    }
    return written;
}
