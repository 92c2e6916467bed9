/*
 * Picks an image format by name or extension, encodes a bitmap in it and reports the result.
 * WriteImageFile hands WriteOutputFile a callback that runs EncodeImage, then uses the description
 * this leaves to print the line from WroteLine, or prints the failure instead. ApplyFileResolution
 * and SetFileResolution carry the QVX file's resolution into the bitmap header and the metadata,
 * the two inputs that ResolutionOf compares.
 */
#include "tools/qvx/image_output.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tools/qvx/bmp_writer.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/jpeg_writer.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/shown_name.h"
#include "tools/qvx/tiff_writer.h"

namespace {

bool EndsWith(const std::string& path, const char* extension) {
    const size_t length = std::strlen(extension);
    if (path.size() < length) {
        return false;
    }
    std::string end = path.substr(path.size() - length);
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes, hence the unsigned char parameter.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return end == extension;
}

std::string Dimensions(const SDibView& view) {
    return std::to_string(view.width) + " x " + std::to_string(view.height);
}

} // namespace

EImageFormat ImageFormatOf(const std::string& path) {
    for (const char* extension : {".png", ".bmp", ".jpg", ".jpeg", ".tif", ".tiff"}) {
        if (EndsWith(path, extension)) {
            // Skipping the dot gives the name that ImageFormatNamed knows: "scan.JPG" matches
            // ".jpg" and is looked up as "jpg".
            return ImageFormatNamed(extension + 1);
        }
    }
    return EImageFormat::kNone;
}

EImageFormat ImageFormatNamed(const std::string& name) {
    if (name == "png") {
        return EImageFormat::kPng;
    }
    if (name == "bmp") {
        return EImageFormat::kBmp;
    }
    if (name == "jpeg" || name == "jpg") {
        return EImageFormat::kJpeg;
    }
    return name == "tiff" || name == "tif" ? EImageFormat::kTiff : EImageFormat::kNone;
}

const char* ImageFormatExtension(EImageFormat format) {
    switch (format) {
    case EImageFormat::kPng:
        return ".png";
    case EImageFormat::kBmp:
        return ".bmp";
    case EImageFormat::kJpeg:
        return ".jpg";
    case EImageFormat::kTiff:
        return ".tif";
    case EImageFormat::kNone:
        break;
    }
    return "";
}

bool EncodeImage(const SPngSource& source, EImageFormat format, const SEncodeOptions& options,
                 std::FILE* file, std::string* kind, std::string* problem) {
    switch (format) {
    case EImageFormat::kBmp:
        *kind = std::to_string(source.image->bitCount) + "-bit BMP";
        return WriteBmp(*source.image, file, problem);
    case EImageFormat::kJpeg:
        *kind = "JPEG";
        return WriteJpeg(source, options.jpegQuality, file, problem);
    // A source that PNG would store with a palette is reported as RGB here; other layouts keep
    // their PNG name.
    case EImageFormat::kTiff:
        *kind = ChoosePngLayout(source) == EPngLayout::kPalette
                    ? "RGB TIFF"
                    : std::string(PngLayoutName(ChoosePngLayout(source))) + " TIFF";
        return WriteTiff(source, file, problem);
    // kNone is written as PNG too, so a caller that must reject unknown formats has to do so
    // beforehand.
    case EImageFormat::kPng:
    case EImageFormat::kNone:
        break;
    }
    *kind = std::string(PngLayoutName(ChoosePngLayout(source))) + " PNG";
    // The source is const and the level comes from the options, so a copy carries it.
    SPngSource png = source;
    png.deflateLevel = options.pngLevel;
    return WritePng(png, file, problem);
}

std::string WroteLine(const std::string& path, const SDibView& image, const std::string& kind) {
    return "wrote " + ShownName(path) + " (" + Dimensions(image) + ", " + kind + ")\n";
}

void ApplyFileResolution(HGLOBAL dib, const gwqvx_info& info) {
    const uint32_t unit = info.resolution_unit;
    CLockedDib locked(dib);
    if (!locked.Valid() || (unit != GWQVX_UNIT_INCH && unit != GWQVX_UNIT_CENTIMETRE)) {
        return;
    }
    SDibHeader header;
    std::memcpy(&header, locked.View().block, sizeof header);
    // Only a zero horizontal value counts as unset; any other is kept, even if it differs from the
    // file's.
    if (header.biXPelsPerMeter == 0) {
        gwqvx_dib_set_resolution(dib, unit, info.x_resolution);
    }
}

void SetFileResolution(const gwqvx_info& info, SImageMetadata* metadata) {
    // For other units the metadata stays untouched; with its default unit of 0, ResolutionOf then
    // answers per centimetre from the header alone.
    if (info.resolution_unit == GWQVX_UNIT_INCH || info.resolution_unit == GWQVX_UNIT_CENTIMETRE) {
        metadata->resolutionUnit = info.resolution_unit;
        metadata->resolution = info.x_resolution;
    }
}

bool CheckBitmap(const CLockedDib& dib, const std::string& file, std::ostream& err) {
    if (!dib.Valid()) {
        err << FailureLine(file, "the library gave a damaged bitmap", GWQVX_ERR_BAD_FILE);
    }
    return dib.Valid();
}

bool WriteImageFile(const SPngSource& source, EImageFormat format, const std::string& path,
                    bool force, std::ostream& out, std::ostream& err,
                    const SEncodeOptions& options) {
    std::string kind;
    // The callback captures locals by reference, so it must not outlive this call; kind is filled
    // only once it runs.
    OutputWriter writer = [&](std::FILE* file, std::string* problem) {
        return EncodeImage(source, format, options, file, &kind, problem);
    };
    SToolFailure failure;
    if (!WriteOutputFile(path, force, writer, &failure)) {
        err << FailureLine(path, failure.reason, failure.code);
        return false;
    }
    out << WroteLine(path, *source.image, kind);
    return true;
}
