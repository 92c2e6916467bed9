/*
 * Encodes and decodes test images in memory through libpng and libjpeg, and compares a decoded PNG
 * with a DIB pixel by pixel. Both libraries leave a failed call by longjmp, so the main reading
 * and writing sits in helpers that call setjmp and return false on an error. Their callers own the
 * library structures and destroy them before reporting the outcome. A failed PNG read shows as
 * read == false, a failed encode as an exception.
 */
#include "support/image_codecs.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include "support/dib_view.h"

namespace qvxtest {

namespace {

// A cursor over bytes it does not own; ReadMemory moves data forward and lowers remaining by the
// same count, so the two always describe the unread rest.
struct SMemoryInput {
    const uint8_t* data;
    size_t remaining;
};

void ReadMemory(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<SMemoryInput*>(png_get_io_ptr(png));
    if (input->remaining < count) {
        // Does not return: it jumps to the setjmp in ReadPngInto, so the copy below never runs
        // past the input.
        png_error(png, "short");
    }
    std::memcpy(out, input->data, count);
    input->data += count;
    input->remaining -= count;
}

void WriteMemory(png_structp png, png_bytep data, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    // libpng delivers the stream in pieces, so each one is added at the end.
    out->insert(out->end(), data, data + count);
}

// Has nothing to do, but must exist: given a null flush function, libpng would use its own, which
// treats the io pointer as a FILE.
void FlushMemory(png_structp) {}

void TakeHeader(png_structp png, png_infop info, SPngFile* file) {
    file->width = png_get_image_width(png, info);
    file->height = png_get_image_height(png, info);
    file->colourType = png_get_color_type(png, info);
    file->bitDepth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries)) {
        for (int i = 0; i < entries; ++i) {
            file->palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
        }
    }
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    // Without the chunk physUnit stays -1, which differs from a stored unit of 0.
    if (png_get_pHYs(png, info, &x, &y, &unit)) {
        file->hasPhys = true;
        file->physX = x;
        file->physY = y;
        file->physUnit = unit;
    }
}

// The setjmp frames below hold plain values only.
bool ReadPngInto(png_structp png, png_infop info, SPngFile* file, png_bytepp rows) {
    // Runs twice per file: with null rows it reads the header and sets up unpacking, then the
    // caller sizes the rows and calls again to fill them. Each call needs its own setjmp, because
    // a jump into a frame that has returned is undefined.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    if (!rows) {
        png_read_info(png, info);
        // Must come before png_read_update_info, which changes info to the unpacked layout; a
        // 4-bit file would then report a depth of 8.
        TakeHeader(png, info, file);
        // Gives each small sample its own byte, so that Sample can index a row by pixel. Five
        // 4-bit samples then take 5 bytes instead of 3.
        png_set_packing(png);
        png_read_update_info(png, info);
        return true;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    // Set only after the end of the stream was read, so a file cut off behind its last row still
    // counts as unread.
    file->read = true;
    return true;
}

bool WritePngFrom(png_structp png, png_infop info, const SPngSpec& spec, png_bytepp rows,
                  std::vector<uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, WriteMemory, FlushMemory);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& entry : spec.palette) {
        palette.push_back(png_color{entry[0], entry[1], entry[2]});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    // Writes the chunks that precede the image data, so the palette and tRNS have to be set by
    // now.
    png_write_info(png, info);
    // Makes all the Adam7 passes itself, so an interlaced image needs no loop here.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Grey and palette images both take the default of one sample per pixel.
uint32_t ChannelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The manager must stay the first member: libjpeg keeps a pointer to it alone, and OnJpegError
// casts that pointer back to the whole struct to reach the jump buffer.
struct SJpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg requires that error_exit not return, so control goes back to CompressJpeg, which then
// returns false.
void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<SJpegErrors*>(cinfo->err)->jump, 1);
}

struct SJpegJob {
    uint32_t width;
    uint32_t height;
    int components;
    const uint8_t* samples;
    int quality;
    EJpegScans scans;
    const std::vector<jpeg_scan_info>* script;
};

bool CompressJpeg(jpeg_compress_struct* cinfo, SJpegErrors* errors, const SJpegJob& job,
                  unsigned char** buffer, unsigned long* size) {
    // Set before jpeg_create_compress, since that call can already report an error.
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, buffer, size);
    cinfo->image_width = job.width;
    cinfo->image_height = job.height;
    cinfo->input_components = job.components;
    cinfo->in_color_space = job.components == 1   ? JCS_GRAYSCALE
                            : job.components == 3 ? JCS_RGB
                                                  : JCS_CMYK;
    // Chooses its defaults from in_color_space, so that is set first. It also resets quality and
    // scans, so those settings have to follow it.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job.quality, TRUE);
    if (job.scans == EJpegScans::kProgressive) {
        jpeg_simple_progression(cinfo);
    } else if (job.scans == EJpegScans::kOneScanPerCoefficient) {
        cinfo->scan_info = job.script->data();
        cinfo->num_scans = int(job.script->size());
    }
    jpeg_start_compress(cinfo, TRUE);
    const size_t rowBytes = size_t(job.width) * job.components;
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // row.
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job.samples + cinfo->next_scanline * rowBytes);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// The zeroed first entry has Ss = Se = 0 and so is the DC scan, shared by all components. It has
// to come before the AC scans, which in progressive JPEG may hold one component each. Three
// components give 1 + 63 x 3 = 190 scans.
std::vector<jpeg_scan_info> OneScanPerCoefficient(int components) {
    std::vector<jpeg_scan_info> script(1);
    script[0].comps_in_scan = components;
    for (int c = 0; c < components; ++c) {
        script[0].component_index[c] = c;
    }
    for (int c = 0; c < components; ++c) {
        for (int k = 1; k < 64; ++k) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            scan.Ss = k;
            scan.Se = k;
            script.push_back(scan);
        }
    }
    return script;
}

} // namespace

uint32_t SPngFile::Channels() const {
    return ChannelsOf(colourType);
}

// Alpha is ignored: grey with alpha repeats its first sample, and RGBA gives its first three. A
// palette index beyond the palette throws from at().
std::array<uint8_t, 3> SPngFile::Colour(uint32_t x, uint32_t y) const {
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        return palette.at(Sample(x, y, 0));
    }
    if (Channels() <= 2) {
        return {Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 0)};
    }
    return {Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2)};
}

// Each ASSERT returns from this function when it fails, so sizes are settled before pixels are
// indexed, and only the first differing pixel is reported, with its position.
void ExpectSamePixels(const SPngFile& png, HGLOBAL dib) {
    CDibView view(dib);
    ASSERT_TRUE(png.read);
    ASSERT_TRUE(view.Valid());
    ASSERT_EQ(png.width, uint32_t(view.Width()));
    ASSERT_EQ(png.height, uint32_t(view.Height()));
    for (uint32_t y = 0; y < png.height; ++y) {
        for (uint32_t x = 0; x < png.width; ++x) {
            ASSERT_EQ(png.Colour(x, y), view.Rgb(int32_t(x), int32_t(y))) << x << ", " << y;
        }
    }
}

SPngFile ReadPngBytes(const std::vector<uint8_t>& bytes) {
    SPngFile file;
    SMemoryInput input{bytes.data(), bytes.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &input, ReadMemory);
    if (ReadPngInto(png, info, &file, nullptr)) {
        // Valid only after the first ReadPngInto call, when info describes the unpacked rows.
        const size_t rowBytes = png_get_rowbytes(png, info);
        file.rows.assign(file.height, std::vector<uint8_t>(rowBytes));
        std::vector<png_bytep> rows;
        for (std::vector<uint8_t>& row : file.rows) {
            rows.push_back(row.data());
        }
        // The result can be dropped because file.read stays false on failure; the header fields
        // and palette are filled in even then.
        ReadPngInto(png, info, &file, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return file;
}

std::vector<uint8_t> EncodePng(const SPngSpec& spec) {
    // Rounds up to whole bytes: 5 palette pixels of 4 bits give (20 + 7) / 8 = 3.
    const size_t rowBytes =
        (size_t(spec.width) * spec.bitDepth * ChannelsOf(spec.colourType) + 7) / 8;
    // Keeps every row pointer made below within the samples; surplus bytes are ignored.
    if (spec.samples.size() < rowBytes * spec.height) {
        throw std::invalid_argument("EncodePng: too few samples");
    }
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < spec.height; ++y) {
        rows.push_back(const_cast<png_bytep>(spec.samples.data() + y * rowBytes));
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool written = WritePngFrom(png, info, spec, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error("EncodePng: libpng failed");
    }
    return out;
}

std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height, int components,
                                const std::vector<uint8_t>& samples, int quality,
                                EJpegScans scans) {
    if (samples.size() < size_t(width) * height * components) {
        throw std::invalid_argument("EncodeJpeg: too few samples");
    }
    // Built for every layout but used by kOneScanPerCoefficient alone. It lives here because
    // libjpeg reads it through a pointer while compressing.
    const std::vector<jpeg_scan_info> script = OneScanPerCoefficient(components);
    // Zeroed so that jpeg_destroy_compress finds no memory manager, and does nothing, if creation
    // failed early.
    jpeg_compress_struct cinfo{};
    SJpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    // Replaced after jpeg_std_error, which fills in all handlers; its default error_exit would end
    // the test program.
    errors.manager.error_exit = OnJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const SJpegJob job{width, height, components, samples.data(), quality, scans, &script};
    const bool written = CompressJpeg(&cinfo, &errors, job, &buffer, &size);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + (written ? size : 0));
    // libjpeg's memory destination allocates the buffer and leaves freeing it to the caller.
    std::free(buffer);
    if (!written) {
        throw std::runtime_error("EncodeJpeg: libjpeg failed");
    }
    return out;
}

// A write that returns false gives an empty result, the same as a successful write of nothing.
std::vector<uint8_t> CaptureFile(const std::function<bool(std::FILE*)>& write) {
    std::FILE* file = std::tmpfile();
    if (!file) {
        throw std::runtime_error("CaptureFile: no temporary file");
    }
    const bool written = write(file);
    std::fflush(file);
    std::vector<uint8_t> bytes;
    if (written) {
        std::rewind(file);
        // An int, so that a byte of 0xFF is not mistaken for EOF.
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            bytes.push_back(uint8_t(c));
        }
    }
    std::fclose(file);
    return bytes;
}

} // namespace qvxtest
