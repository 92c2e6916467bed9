/*
 * Stores a DIB as a PNG through libpng's simplified interface and reads a PNG back through its row
 * interface. Writing reports failure by an exception, reading by its result: ReadPng owns the
 * file, the libpng structures and the row pointers, and releases them whether or not ReadRows
 * succeeds.
 */
#include "decode/png_reference.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/dib_layout.h"

namespace bench {

namespace {

// libpng's errors jump back here; only plain pointers live in this frame,
// the buffers belong to the caller.
bool ReadRows(png_structp png, png_infop info, std::FILE* file, std::vector<uint8_t>& rgb,
              std::vector<png_bytep>& rows, uint32_t& width, uint32_t& height) {
    // Set before the first libpng call that can fail, since an error jumps to the point saved
    // here.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // The buffer below holds 3 bytes a pixel, so grey, palette, alpha and 16-bit images are
    // refused.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        return false;
    }
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    rgb.resize(size_t(width) * height * 3);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) {
        rows[y] = &rgb[size_t(y) * width * 3];
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

void WriteDibAsPng(HGLOBAL dib, const std::string& path) {
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    SDibHeader header;
    std::memcpy(&header, bytes, sizeof header);
    png_image image;
    // Also leaves image.message empty for the exception below when the bit count stops the write
    // before libpng is called.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(header.biWidth);
    image.height = uint32_t(header.biHeight);
    image.format = PNG_FORMAT_BGR;
    const auto stride = int32_t(DibStride(uint64_t(header.biWidth), 24));
    // A negative stride: the rows are stored bottom-up.
    const bool written = header.biBitCount == 24 &&
                         png_image_write_to_file(&image, path.c_str(), 0, bytes + header.biSize,
                                                 -stride, nullptr) != 0;
    GlobalUnlock(dib);
    if (!written) {
        throw std::runtime_error("cannot write " + path + ": " + image.message);
    }
}

// On false the outputs may already have changed, as an error in the pixel data comes after they
// are set.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, uint32_t& width,
             uint32_t& height) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    // If either structure could not be created, info is null and ReadRows is not entered.
    const bool read = info && ReadRows(png, info, file, rgb, rows, width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}

} // namespace bench
