/*
 * Prepares what accompanies the pixels in an image file: the creator texts and the resolution.
 * CreatorTexts makes keyed entries of the kind that Text searches. ResolutionOf starts from the
 * bitmap header's pixels per metre and uses the file's stated value only to undo rounding, through
 * PixelsPerMetre and InUnit.
 */
#include "tools/qvx/image_metadata.h"

#include <cmath>
#include <cstring>

std::string SImageMetadata::Text(const std::string& key) const {
    for (const SImageText& text : texts) {
        if (text.key == key) {
            return text.value;
        }
    }
    return "";
}

std::vector<SImageText> CreatorTexts(const gwqvx_info& info) {
    const struct {
        const char* key;
        const char* text;
        size_t size;
    } fields[] = {
        {"Title", info.title, sizeof info.title},
        {"Software", info.software, sizeof info.software},
        {"Comment", info.comment, sizeof info.comment},
        {"Description", info.description, sizeof info.description},
    };
    std::vector<SImageText> texts;
    for (const auto& field : fields) {
        // A field that fills its whole array has no terminating zero, so the search stops at the
        // array's size.
        const size_t length = strnlen(field.text, field.size);
        if (length != 0) {
            texts.push_back({field.key, std::string(field.text, length)});
        }
    }
    return texts;
}

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerCentimetre = 0.01;

// The pixels per metre that the library gives a bitmap of `resolution`
// (gwqvx_dib_set_resolution).
int64_t PixelsPerMetre(double resolution, bool inch) {
    const double perCentimetre = inch ? resolution * 0.39370078740157477 : resolution;
    return int64_t(std::floor(perCentimetre * 100.0 + 0.5));
}

double InUnit(int32_t perMetre, double stated, bool inch) {
    // 300 per inch rounds to 11811 per metre, which converts back to 299.9994; the match returns
    // the stated 300 instead. The upper bound keeps the int64_t conversion in range, and a NaN
    // fails the comparisons.
    if (stated > 0 && stated < 1e9 && PixelsPerMetre(stated, inch) == perMetre) {
        return stated;
    }
    return double(perMetre) * (inch ? kMetresPerInch : kMetresPerCentimetre);
}

} // namespace

SImageResolution ResolutionOf(const SDibView& image, const SImageMetadata* metadata) {
    SDibHeader header;
    std::memcpy(&header, image.block, sizeof header);
    SImageResolution resolution;
    if (header.biXPelsPerMeter <= 0) {
        return resolution;
    }
    // Without a usable vertical value the pixels are taken as square.
    const int32_t y = header.biYPelsPerMeter > 0 ? header.biYPelsPerMeter : header.biXPelsPerMeter;
    const double stated = metadata && metadata->resolutionUnit != 0 ? metadata->resolution : 0.0;
    resolution.set = true;
    resolution.inch = metadata && metadata->resolutionUnit == GWQVX_UNIT_INCH;
    resolution.x = InUnit(header.biXPelsPerMeter, stated, resolution.inch);
    resolution.y = InUnit(y, stated, resolution.inch);
    return resolution;
}
