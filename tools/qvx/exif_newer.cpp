/*
 * Picks out of a raw EXIF field the tags that one table lists, and turns each value into JSON
 * text. NewerExifTags lets libexif parse the bytes, walks the entries of the EXIF directory, looks
 * each tag up with FindNewer and drops an entry the table lacks or whose bytes are too few.
 * ValueJson then chooses the JSON form by the entry's format and leaves numeric values to Number,
 * which relies on the size check already made.
 */
#include "tools/qvx/exif_newer.h"

#include <libexif/exif-data.h>

#include "tools/qvx/json_writer.h"

namespace {

// One row serves both naming schemes, which differ for instance at 0xA432: LensSpecification
// against LensInfo.
struct SNewerTag {
    uint16_t tag;
    const char* standard;
    const char* exiftool;
};

const SNewerTag kNewerTags[] = {
    {0x8830, "SensitivityType", "SensitivityType"},
    {0x8831, "StandardOutputSensitivity", "StandardOutputSensitivity"},
    {0x8832, "RecommendedExposureIndex", "RecommendedExposureIndex"},
    {0x8833, "ISOSpeed", "ISOSpeed"},
    {0x8834, "ISOSpeedLatitudeyyy", "ISOSpeedLatitudeyyy"},
    {0x8835, "ISOSpeedLatitudezzz", "ISOSpeedLatitudezzz"},
    {0x9010, "OffsetTime", "OffsetTime"},
    {0x9011, "OffsetTimeOriginal", "OffsetTimeOriginal"},
    {0x9012, "OffsetTimeDigitized", "OffsetTimeDigitized"},
    {0x9400, "Temperature", "AmbientTemperature"},
    {0x9401, "Humidity", "Humidity"},
    {0x9402, "Pressure", "Pressure"},
    {0x9403, "WaterDepth", "WaterDepth"},
    {0x9404, "Acceleration", "Acceleration"},
    {0x9405, "CameraElevationAngle", "CameraElevationAngle"},
    {0xA430, "CameraOwnerName", "OwnerName"},
    {0xA431, "BodySerialNumber", "SerialNumber"},
    {0xA432, "LensSpecification", "LensInfo"},
    {0xA433, "LensMake", "LensMake"},
    {0xA434, "LensModel", "LensModel"},
    {0xA435, "LensSerialNumber", "LensSerialNumber"},
    {0xA460, "CompositeImage", "CompositeImage"},
    {0xA461, "SourceImageNumberOfCompositeImage", "CompositeImageCount"},
    {0xA462, "SourceExposureTimesOfCompositeImage", "CompositeImageExposureTimes"},
    {0xA500, "Gamma", "Gamma"},
};

const SNewerTag* FindNewer(uint16_t tag) {
    for (const SNewerTag& newer : kNewerTags) {
        if (newer.tag == tag) {
            return &newer;
        }
    }
    return nullptr;
}

// Value `i` of a numeric entry as JSON.
std::string Number(const ExifEntry& entry, ExifByteOrder order, unsigned i) {
    // Values lie packed one after another, so value 2 of a RATIONAL entry, 8 bytes wide, begins at
    // byte 16.
    const unsigned char* at = entry.data + size_t(i) * exif_format_get_size(entry.format);
    switch (entry.format) {
    case EXIF_FORMAT_SHORT:
        return std::to_string(exif_get_short(at, order));
    case EXIF_FORMAT_SSHORT:
        return std::to_string(exif_get_sshort(at, order));
    case EXIF_FORMAT_LONG:
        return std::to_string(exif_get_long(at, order));
    case EXIF_FORMAT_SLONG:
        return std::to_string(exif_get_slong(at, order));
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(at, order);
        return "[" + std::to_string(r.numerator) + ", " + std::to_string(r.denominator) + "]";
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(at, order);
        return "[" + std::to_string(r.numerator) + ", " + std::to_string(r.denominator) + "]";
    }
    case EXIF_FORMAT_SBYTE:
        // The cast keeps the sign: the byte 0xFF reads as -1, where the default case would give
        // 255.
        return std::to_string(int(static_cast<signed char>(*at)));
    default:
        return std::to_string(*at);
    }
}

std::string ValueJson(const ExifEntry& entry, ExifByteOrder order) {
    CJsonWriter json;
    switch (entry.format) {
    case EXIF_FORMAT_ASCII:
        json.String(entry.data, entry.size);
        return json.Text();
    case EXIF_FORMAT_UNDEFINED:
        json.Hex(entry.data, entry.size);
        return json.Text();
    // Floating-point values are not converted; the tag stays in the list with null as its value.
    case EXIF_FORMAT_FLOAT:
    case EXIF_FORMAT_DOUBLE:
        json.Null();
        return json.Text();
    default:
        break;
    }
    // A single value stands bare, several become an array: four rationals give [[24, 1], [70, 1],
    // [28, 10], [28, 10]], and zero components give [].
    if (entry.components == 1) {
        return Number(entry, order, 0);
    }
    std::string text = "[";
    for (unsigned i = 0; i < entry.components; ++i) {
        text += (i == 0 ? "" : ", ") + Number(entry, order, i);
    }
    return text + "]";
}

} // namespace

std::vector<SJsonTag> NewerExifTags(const std::vector<uint8_t>& field, EExifNames names) {
    std::vector<SJsonTag> tags;
    if (field.empty()) {
        return tags;
    }
    ExifData* data = exif_data_new();
    if (!data) {
        return tags;
    }
    // A new ExifData has both options set. With them libexif drops tags it does not know and
    // alters the entries after loading to suit the specification, so they must be off before the
    // load.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data, field.data(), unsigned(field.size()));
    // The entries keep the field's own byte order, which is known only once the bytes are loaded.
    const ExifByteOrder order = exif_data_get_byte_order(data);
    const ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
    for (unsigned i = 0; exif && i < exif->count; ++i) {
        const ExifEntry& entry = *exif->entries[i];
        const SNewerTag* newer = FindNewer(uint16_t(entry.tag));
        const size_t width = exif_format_get_size(entry.format);
        // The size is 0 for a format libexif does not know. An entry shorter than its component
        // count claims is skipped here, before Number could read past its end.
        if (!newer || !entry.data || width == 0 || entry.size < size_t(entry.components) * width) {
            continue;
        }
        tags.push_back({names == EExifNames::kExiftool ? newer->exiftool : newer->standard,
                        ValueJson(entry, order)});
    }
    // Frees the entries too; the tags hold their values as strings of their own.
    exif_data_unref(data);
    return tags;
}
