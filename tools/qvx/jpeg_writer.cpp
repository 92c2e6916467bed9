#include "tools/qvx/jpeg_writer.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "tools/qvx/dib_pixels.h"

namespace {

// A marker's payload holds at most this many bytes (its length field
// counts itself).
constexpr size_t kMaxMarkerBytes = 65533;

struct SJpegWriteErrors {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegWriteError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<SJpegWriteErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegWriteOutput(j_common_ptr) {}

// The libjpeg calls behind the setjmp point; only plain values in this
// frame. `row` has room for one row of three bytes a pixel.
bool CompressWithLibjpeg(jpeg_compress_struct* cinfo, SJpegWriteErrors* errors,
                         const SPngSource& source, bool grey, int quality, std::FILE* file,
                         uint8_t* row) {
    if (setjmp(errors->jump)) {
        return false;
    }
    const SDibView& image = *source.image;
    jpeg_create_compress(cinfo);
    jpeg_stdio_dest(cinfo, file);
    cinfo->image_width = image.width;
    cinfo->image_height = image.height;
    cinfo->input_components = grey ? 1 : 3;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    const SImageResolution resolution = ResolutionOf(image, source.metadata);
    if (resolution.set) {
        // Dots per inch when the QVX file counts in inches, else per
        // centimetre, to the JFIF header's 16 bits.
        const auto density = [](double value) {
            const double rounded = std::floor(value + 0.5);
            return UINT16(rounded < 1 ? 1 : rounded > 65535 ? 65535 : rounded);
        };
        cinfo->density_unit = resolution.inch ? 1 : 2;
        cinfo->X_density = density(resolution.x);
        cinfo->Y_density = density(resolution.y);
    }
    jpeg_start_compress(cinfo, TRUE);
    const SImageMetadata* metadata = source.metadata;
    if (metadata && !metadata->exif.empty() && metadata->exif.size() <= kMaxMarkerBytes) {
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, metadata->exif.data(),
                          unsigned(metadata->exif.size()));
    }
    // JPEG has no keyed texts: each creator text goes in a comment segment
    // of its own, "Title: ...", as viewers show comments.
    for (const SImageText& text : metadata ? metadata->texts : std::vector<SImageText>{}) {
        const std::string comment = text.key + ": " + text.value;
        jpeg_write_marker(cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                          unsigned(std::min(comment.size(), kMaxMarkerBytes)));
    }
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint32_t y = cinfo->next_scanline;
        JSAMPROW rows[1] = {grey ? image.Row(y) : row};
        if (!grey) {
            RowAsBgr(image, y, row);
        }
        jpeg_write_scanlines(cinfo, rows, 1);
        if (source.rowsWritten) {
            source.rowsWritten(y + 1, image.height);
        }
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool WriteJpeg(const SPngSource& source, int quality, std::FILE* file, std::string* problem) {
    const SDibView& image = *source.image;
    const bool grey = image.bitCount == 8 && (source.plane || IsGreyRamp(image));
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(image.width) * 3);
    } catch (const std::bad_alloc&) {
        *problem = "not enough memory";
        return false;
    }
    jpeg_compress_struct cinfo;
    SJpegWriteErrors errors;
    errors.message[0] = '\0';
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegWriteError;
    errors.manager.output_message = OnJpegWriteOutput;
    const bool written =
        CompressWithLibjpeg(&cinfo, &errors, source, grey, quality, file, row.data());
    jpeg_destroy_compress(&cinfo);
    if (!written) {
        *problem = errors.message[0] ? errors.message : "libjpeg failed";
    } else if (std::fflush(file) != 0 || std::ferror(file)) {
        *problem = "write failed";
        return false;
    }
    return written;
}
