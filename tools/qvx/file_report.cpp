#include "tools/qvx/file_report.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "io/disk_file.h"
#include "platform/kelvor_error.h"
#include "platform/open_failure.h"
#include "reader/header.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/json_writer.h"

namespace {

// The creator block's fields, by key, where the record keeps them.
struct SCreatorField {
    uint16_t key;
    size_t offset;
    size_t size;
    bool text; // else a 32-bit number
};

const SCreatorField kCreatorFields[] = {
    {0, offsetof(SCreatorInfo, text0), sizeof(SCreatorInfo::text0), true},
    {1, offsetof(SCreatorInfo, number1), 4, false},
    {2, offsetof(SCreatorInfo, number2), 4, false},
    {3, offsetof(SCreatorInfo, text3), sizeof(SCreatorInfo::text3), true},
    {4, offsetof(SCreatorInfo, text4), sizeof(SCreatorInfo::text4), true},
    {5, offsetof(SCreatorInfo, text5), sizeof(SCreatorInfo::text5), true},
    {6, offsetof(SCreatorInfo, number6), 4, false},
    {7, offsetof(SCreatorInfo, number7), 4, false},
};

const uint8_t* FieldBytes(const SCreatorInfo& creator, const SCreatorField& field) {
    return reinterpret_cast<const uint8_t*>(&creator) + field.offset;
}

uint32_t FieldNumber(const SCreatorInfo& creator, const SCreatorField& field) {
    uint32_t value;
    std::memcpy(&value, FieldBytes(creator, field), sizeof value);
    return value;
}

// A field is set when its text is not empty or its number not zero.
bool IsSet(const SCreatorInfo& creator, const SCreatorField& field) {
    return field.text ? FieldBytes(creator, field)[0] != 0 : FieldNumber(creator, field) != 0;
}

// The field's value as JSON: a string (control characters escaped) or a
// number.
void WriteFieldValue(CJsonWriter& json, const SCreatorInfo& creator, const SCreatorField& field) {
    if (field.text) {
        json.String(FieldBytes(creator, field), field.size);
    } else {
        json.Number(FieldNumber(creator, field));
    }
}

// `{0: "painter", 1: 7}`, or an empty text when no field is set.
std::string CreatorText(const SCreatorInfo& creator) {
    std::string text;
    for (const SCreatorField& field : kCreatorFields) {
        if (!IsSet(creator, field)) {
            continue;
        }
        CJsonWriter value;
        WriteFieldValue(value, creator, field);
        text += (text.empty() ? "{" : ", ") + std::to_string(field.key) + ": " + value.Text();
    }
    return text.empty() ? text : text + "}";
}

struct SCompressionName {
    uint32_t code; // as the format information gives it
    const char* text;
    const char* json;
};

const SCompressionName kCompressionNames[] = {
    {1, "uncompressed", "none"},
    {7, "run-length encoded", "run-length"},
    {8, "deflate-compressed", "deflate"},
};

const SCompressionName* FindCompression(uint32_t code) {
    for (const SCompressionName& name : kCompressionNames) {
        if (name.code == code) {
            return &name;
        }
    }
    return nullptr;
}

constexpr uint32_t kPixelsPerInch = 1;
constexpr uint32_t kPixelsPerCentimetre = 2;

std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string ResolutionText(double resolution, uint32_t unit) {
    if (!std::isfinite(resolution)) {
        return "resolution unknown";
    }
    std::string number = ShortNumber(resolution);
    switch (unit) {
    case kPixelsPerInch:
        return number + " pixels per inch";
    case kPixelsPerCentimetre:
        return number + " pixels per centimetre";
    default:
        return number + " pixels per unit of code " + std::to_string(unit);
    }
}

std::string CompressionText(uint32_t code) {
    const SCompressionName* name = FindCompression(code);
    return name ? name->text : "compression code " + std::to_string(code);
}

// The reader of the older versions does not record the version.
std::string VersionText(uint16_t major) {
    return major != 0 ? "format version " + std::to_string(major) : "format version 3 or earlier";
}

std::string Plural(uint32_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The file starts with a QVX header whose version the reader accepts.
bool HasQvxHeader(const std::string& path) {
    try {
        CKFileDisk file(path.c_str());
        file.Open(1);
        ReadFileHeader(file);
        file.Close();
        return true;
    } catch (const CKException&) {
        return false;
    }
}

} // namespace

std::string DescribeFile(const SFileDescription& description) {
    const SImageAttributes& attributes = description.attributes;
    const SFormatInfo& format = description.formatInfo;
    std::string text = std::to_string(attributes.width) + " x " + std::to_string(attributes.height);
    text += ", " + std::to_string(attributes.bitDepth2) + "-bit ";
    text += attributes.greyscale ? "greyscale" : "colour";
    text += ", " + ResolutionText(attributes.resolution, attributes.resolutionUnit);
    text += ", " + CompressionText(format.compression);
    text += ", " + Plural(attributes.layerCount, "layer");
    text += ", " + VersionText(format.majorVersion);
    std::string creator = CreatorText(description.creatorInfo);
    if (!creator.empty()) {
        text += ", creator " + creator;
    }
    text += description.extendedInfo.exifPresent ? ", EXIF data" : ", no EXIF data";
    return text;
}

std::string DescribeFileAsJson(const std::string& path, const SFileDescription& description) {
    const SImageAttributes& attributes = description.attributes;
    const SFormatInfo& format = description.formatInfo;
    CJsonWriter json(EJsonLayout::kOneLine);
    json.Open('{');
    json.Key("file");
    json.String(path);
    json.Key("width");
    json.Number(attributes.width);
    json.Key("height");
    json.Number(attributes.height);
    json.Key("bitDepth");
    json.Number(attributes.bitDepth2);
    json.Key("greyscale");
    json.Bool(attributes.greyscale != 0);
    json.Key("resolution");
    json.Real(attributes.resolution);
    json.Key("resolutionUnit");
    const uint32_t unit = attributes.resolutionUnit;
    if (unit == kPixelsPerInch || unit == kPixelsPerCentimetre) {
        json.String(unit == kPixelsPerInch ? "inch" : "centimetre");
    } else {
        json.Number(unit);
    }
    json.Key("compression");
    const SCompressionName* compression = FindCompression(format.compression);
    if (compression) {
        json.String(compression->json);
    } else {
        json.Number(format.compression);
    }
    json.Key("layers");
    json.Number(attributes.layerCount);
    json.Key("formatVersion");
    if (format.majorVersion != 0) {
        json.Number(format.majorVersion);
    } else {
        json.Null();
    }
    json.Key("creator");
    json.Open('{');
    for (const SCreatorField& field : kCreatorFields) {
        if (IsSet(description.creatorInfo, field)) {
            json.Key(std::to_string(field.key));
            WriteFieldValue(json, description.creatorInfo, field);
        }
    }
    json.Close('{');
    json.Key("exif");
    json.Bool(description.extendedInfo.exifPresent != 0);
    json.Close('{');
    return json.Text();
}

std::string FailureReason(const std::string& path, KelvorErrorCode code) {
    if (code == ERR_BAD_FILE && HasQvxHeader(path)) {
        return "damaged or unsupported QVX file";
    }
    if (code == ERR_OPEN_READ) {
        const std::string why = ReadOpenFailureText(path);
        if (!why.empty()) {
            return ErrorReason(code) + ": " + why;
        }
    }
    return ErrorReason(code);
}
