#include "tools/qvx/image_output.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tools/qvx/bmp_writer.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/output_file.h"

namespace {

bool EndsWith(const std::string& path, const char* extension) {
    const size_t length = std::strlen(extension);
    if (path.size() < length) {
        return false;
    }
    std::string end = path.substr(path.size() - length);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return end == extension;
}

std::string Dimensions(const SDibView& view) {
    return std::to_string(view.width) + " x " + std::to_string(view.height);
}

} // namespace

EImageFormat ImageFormatOf(const std::string& path) {
    if (EndsWith(path, ".png")) {
        return EImageFormat::kPng;
    }
    return EndsWith(path, ".bmp") ? EImageFormat::kBmp : EImageFormat::kNone;
}

void ApplyFileResolution(HGLOBAL dib, const gwqvx_info& info) {
    const uint32_t unit = info.resolution_unit;
    CLockedDib locked(dib);
    if (!locked.Valid() || (unit != GWQVX_UNIT_INCH && unit != GWQVX_UNIT_CENTIMETRE)) {
        return;
    }
    SDibHeader header;
    std::memcpy(&header, locked.View().block, sizeof header);
    if (header.biXPelsPerMeter == 0) {
        gwqvx_dib_set_resolution(dib, unit, info.x_resolution);
    }
}

bool CheckBitmap(const CLockedDib& dib, const std::string& file, std::ostream& err) {
    if (!dib.Valid()) {
        err << FailureLine(file, "the library gave a damaged bitmap", GWQVX_ERR_BAD_FILE);
    }
    return dib.Valid();
}

bool WriteImageFile(const SPngSource& source, EImageFormat format, const std::string& path,
                    bool force, std::ostream& out, std::ostream& err) {
    std::string kind;
    OutputWriter writer = [&](std::FILE* file, std::string* problem) {
        if (format == EImageFormat::kBmp) {
            kind = std::to_string(source.image->bitCount) + "-bit BMP";
            return WriteBmp(*source.image, file, problem);
        }
        kind = std::string(PngLayoutName(ChoosePngLayout(source))) + " PNG";
        return WritePng(source, file, problem);
    };
    SToolFailure failure;
    if (!WriteOutputFile(path, force, writer, &failure)) {
        err << FailureLine(path, failure.reason, failure.code);
        return false;
    }
    out << "wrote " << path << " (" << Dimensions(*source.image) << ", " << kind << ")\n";
    return true;
}
