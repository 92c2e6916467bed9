/*
 * Builds a TIFF in a growable byte buffer through libtiff's client callbacks, then copies the
 * finished bytes to the output stream in one write. The opening function checks the alpha plane,
 * installs an error collector and opens libtiff on the buffer. The directory step then sets the
 * fields, feeds rows one by one through a shared row buffer, writes the image directory and
 * finally adds the EXIF directories. libtiff must be closed before the buffer is copied out, since
 * closing may still flush data into it.
 */
#include "tools/qvx/tiff_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include <tiffio.h>

#include "tools/qvx/dib_pixels.h"
#include "tools/qvx/tiff_exif.h"

namespace {

// The file being made: its bytes and the position libtiff writes at.
struct SMemoryTiff {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

// Copies at most what lies between the position and the end: with 100 bytes held and the position
// at 96, a request for 8 returns 4. Reading is needed although the file is opened for writing,
// because the EXIF step loads the image's directory again.
tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* tiff = static_cast<SMemoryTiff*>(handle);
    if (tiff->position >= tiff->bytes.size()) {
        return 0;
    }
    const size_t count = std::min<uint64_t>(uint64_t(size), tiff->bytes.size() - tiff->position);
    std::memcpy(buffer, tiff->bytes.data() + tiff->position, count);
    tiff->position += count;
    return tmsize_t(count);
}

tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* tiff = static_cast<SMemoryTiff*>(handle);
    try {
        const uint64_t end = tiff->position + uint64_t(size);
        // The position may lie beyond the end after a seek. Growing to `end` fills the gap with
        // zeros: 100 bytes, position 120 and a write of 10 give 130 bytes, of which 100 to 119 are
        // zero.
        if (end > tiff->bytes.size()) {
            tiff->bytes.resize(size_t(end));
        }
    } catch (const std::bad_alloc&) {
        // An exception must not pass through libtiff's C frames, so failure is reported as -1.
        return -1;
    }
    std::memcpy(tiff->bytes.data() + tiff->position, buffer, size_t(size));
    tiff->position += uint64_t(size);
    return size;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* tiff = static_cast<SMemoryTiff*>(handle);
    const int64_t base = whence == SEEK_CUR   ? int64_t(tiff->position)
                         : whence == SEEK_END ? int64_t(tiff->bytes.size())
                                              : 0;
    // `toff_t` is unsigned, so a backward offset arrives wrapped and the cast restores its sign:
    // -8 from the end of 100 bytes gives 92.
    const int64_t target = base + int64_t(offset);
    if (target < 0) {
        return toff_t(-1);
    }
    tiff->position = uint64_t(target);
    return toff_t(target);
}

// Nothing to release: the buffer belongs to WriteTiff and is still read after the close.
int CloseMemory(thandle_t) {
    return 0;
}

toff_t SizeOfMemory(thandle_t handle) {
    return static_cast<SMemoryTiff*>(handle)->bytes.size();
}

// Answering 0 declines mapping, so libtiff falls back to the read callback.
int MapMemory(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapMemory(thandle_t, void*, toff_t) {}

// libtiff's messages, the first error kept for the failure line.
thread_local std::string* t_tiffProblem = nullptr;

// Keeps only the first message, as later ones tend to follow from it; text beyond 255 characters
// is cut. Returning 1 stops libtiff from passing the message on to its global handlers.
int OnTiffError(TIFF*, void*, const char* module, const char* format, va_list arguments) {
    if (t_tiffProblem && t_tiffProblem->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        *t_tiffProblem = std::string(module ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// True when a pixel byte can be stored directly as the grey sample; other images, including
// palette ones, are expanded to RGB.
bool IsGrey(const SPngSource& source) {
    return source.image->bitCount == 8 && (source.plane || IsGreyRamp(*source.image));
}

// The directory's fields of the image and the metadata.
void SetImageFields(TIFF* tiff, const SPngSource& source, bool grey) {
    const SDibView& image = *source.image;
    const uint16_t samples = uint16_t((grey ? 1 : 3) + (source.alpha ? 1 : 0));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The compression comes before the predictor, because the predictor tag exists only once its
    // codec is chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The default strip size is computed from the width, depth, samples and planar layout, so
    // those fields must already be set.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (source.alpha) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    SImageResolution resolution = ResolutionOf(image, source.metadata);
    const SImageMetadata* metadata = source.metadata;
    // The position is counted in resolution units, which cannot be negative;
    // without a resolution the unit is the pixel.
    const bool placed = metadata && metadata->placed && metadata->left >= 0 && metadata->top >= 0;
    if (resolution.set) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                     resolution.inch ? RESUNIT_INCH : RESUNIT_CENTIMETER);
    } else if (placed) {
        resolution.x = resolution.y = 1.0;
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    }
    if (resolution.set || placed) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution.x);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution.y);
    }
    if (placed) {
        // Pixels become resolution units: a left of 300 at 150 per inch is stored as 2.0, and
        // without a resolution the divisor 1.0 keeps 300.
        TIFFSetField(tiff, TIFFTAG_XPOSITION, double(metadata->left) / resolution.x);
        TIFFSetField(tiff, TIFFTAG_YPOSITION, double(metadata->top) / resolution.y);
    }
    if (metadata) {
        const std::string title = metadata->Text("Title");
        const std::string software = metadata->Text("Software");
        if (!title.empty()) {
            TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, title.c_str());
        }
        if (!software.empty()) {
            TIFFSetField(tiff, TIFFTAG_SOFTWARE, software.c_str());
        }
    }
}

// Picture row `y` as the file stores it, into `out`.
void FileRow(const SPngSource& source, bool grey, uint32_t y, uint8_t* out) {
    const SDibView& image = *source.image;
    // Must agree with the sample count set in SetImageFields.
    const uint32_t channels = (grey ? 1 : 3) + (source.alpha ? 1 : 0);
    const uint8_t* row = image.Row(y);
    const uint8_t* alpha = source.alpha ? source.alpha->Row(y) : nullptr;
    for (uint32_t x = 0; x < image.width; ++x) {
        uint8_t* pixel = out + size_t(x) * channels;
        if (grey) {
            pixel[0] = row[x];
        } else {
            uint8_t bgr[3];
            ColourAt(image, row, x, bgr);
            pixel[0] = bgr[2];
            pixel[1] = bgr[1];
            pixel[2] = bgr[0];
        }
        if (alpha) {
            pixel[channels - 1] = alpha[x];
        }
    }
}

bool WriteDirectory(TIFF* tiff, const SPngSource& source, std::vector<uint8_t>& row) {
    const bool grey = IsGrey(source);
    SetImageFields(tiff, source, grey);
    // Runs after SetImageFields and before the first row, while the directory's fields can still
    // be changed.
    const bool exif = source.metadata && !source.metadata->exif.empty() &&
                      SetTiffExifMainFields(tiff, *source.metadata);
    const SDibView& image = *source.image;
    for (uint32_t y = 0; y < image.height; ++y) {
        FileRow(source, grey, y, row.data());
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) {
            return false;
        }
        if (source.rowsWritten) {
            source.rowsWritten(y + 1, image.height);
        }
    }
    if (!TIFFWriteDirectory(tiff)) {
        return false;
    }
    // The EXIF directories come last, since the image's directory must exist before it can be
    // pointed at them.
    return !exif || WriteTiffExifDirectory(tiff, *source.metadata);
}

// FileRow indexes the alpha plane with the image's own x and y, so the sizes must match.
bool AlphaFits(const SPngSource& source) {
    const SDibView* alpha = source.alpha;
    return !alpha || (alpha->bitCount == 8 && alpha->width == source.image->width &&
                      alpha->height == source.image->height);
}

} // namespace

bool WriteTiff(const SPngSource& source, std::FILE* file, std::string* problem) {
    if (!AlphaFits(source)) {
        *problem = "the transparency plane does not have the image's size";
        return false;
    }
    SMemoryTiff memory;
    std::vector<uint8_t> row;
    try {
        // Four bytes per pixel covers the widest layout, RGB with alpha.
        row.resize(size_t(source.image->width) * 4);
    } catch (const std::bad_alloc&) {
        *problem = "not enough memory";
        return false;
    }
    std::string tiffProblem;
    // Saved and put back below, so an outer collector on this thread survives.
    std::string* previous = t_tiffProblem;
    t_tiffProblem = &tiffProblem;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, nullptr);
    TIFF* tiff = TIFFClientOpenExt("output", "w", &memory, ReadMemory, WriteMemory, SeekMemory,
                                   CloseMemory, SizeOfMemory, MapMemory, UnmapMemory, options);
    TIFFOpenOptionsFree(options);
    bool written = tiff && WriteDirectory(tiff, source, row);
    if (tiff) {
        TIFFClose(tiff);
    }
    t_tiffProblem = previous;
    if (!written) {
        *problem = tiffProblem.empty() ? "libtiff failed" : tiffProblem;
        return false;
    }
    // Flushing brings out errors that buffering would otherwise hide.
    if (std::fwrite(memory.bytes.data(), 1, memory.bytes.size(), file) != memory.bytes.size() ||
        std::fflush(file) != 0) {
        *problem = std::strerror(errno);
        return false;
    }
    return true;
}
