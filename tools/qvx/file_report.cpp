/*
 * Turns the description of a QVX file, or the failure to read one, into a line of words or a
 * one-line JSON object. Tables map creator fields and compression codes to names, and both forms
 * draw on them, so an entry added there shows up in words and JSON alike. Compression, unit and
 * colour model codes without a name are told by their number rather than refused. No state is kept
 * between calls: each text is built from the arguments, though FailureReason may also ask why a
 * path cannot be opened.
 */
#include "tools/qvx/file_report.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "tools/qvx/error_text.h"
#include "tools/qvx/json_writer.h"
#include "tools/qvx/open_failure.h"

namespace {

// The creator block's fields, by key, where the description keeps them
// and the name `qvx info` gives them: the field's ("title", "software",
// "comment", "description"; "number1" for creator_number1).
struct SCreatorField {
    uint16_t key;
    const char* name;
    // Place and length inside gwqvx_info, which let one loop treat all the fields alike.
    size_t offset;
    size_t size;
    bool text; // else a 32-bit number
};

#define CREATOR_TEXT(key, field, label)                                                            \
    {key, #field, offsetof(gwqvx_info, field), sizeof(gwqvx_info::field), true},
// The name skips the prefix: sizeof "creator_" is 9 with its ending zero, so 8 characters go and
// creator_number1 becomes number1. A field listed this way must begin with creator_ and be 32 bits
// wide.
#define CREATOR_NUMBER(key, field)                                                                 \
    {key, #field + sizeof "creator_" - 1, offsetof(gwqvx_info, field), 4, false},
// The library's list calls one of the two macros for each of its fields, so the table follows that
// list, and its order is the order in which the fields are written.
const SCreatorField kCreatorFields[] = {GWQVX_CREATOR_KEYS(CREATOR_TEXT, CREATOR_NUMBER)};
#undef CREATOR_TEXT
#undef CREATOR_NUMBER

const uint8_t* FieldBytes(const gwqvx_info& creator, const SCreatorField& field) {
    return reinterpret_cast<const uint8_t*>(&creator) + field.offset;
}

uint32_t FieldNumber(const gwqvx_info& creator, const SCreatorField& field) {
    uint32_t value;
    // Copied rather than read through a cast pointer, which would assume alignment and break the
    // aliasing rules.
    std::memcpy(&value, FieldBytes(creator, field), sizeof value);
    return value;
}

// A field is set when its text is not empty or its number not zero.
bool IsSet(const gwqvx_info& creator, const SCreatorField& field) {
    // Of a text only the first byte is looked at, so whatever follows a leading zero byte does not
    // count.
    return field.text ? FieldBytes(creator, field)[0] != 0 : FieldNumber(creator, field) != 0;
}

// The field's value as JSON: a string (control characters escaped) or a
// number.
void WriteFieldValue(CJsonWriter& json, const gwqvx_info& creator, const SCreatorField& field) {
    if (field.text) {
        json.String(FieldBytes(creator, field), field.size);
    } else {
        json.Number(FieldNumber(creator, field));
    }
}

// `{title: "painter", number1: 7}`, or an empty text when no field is set.
std::string CreatorText(const gwqvx_info& creator) {
    std::string text;
    for (const SCreatorField& field : kCreatorFields) {
        if (!IsSet(creator, field)) {
            continue;
        }
        // A writer for each value lends the JSON quoting and escaping, while the names stay
        // unquoted: the result is for people, not for a JSON parser.
        CJsonWriter value;
        WriteFieldValue(value, creator, field);
        text += (text.empty() ? "{" : ", ") + std::string(field.name) + ": " + value.Text();
    }
    // The opening brace comes with the first field that is set, so the closing one is added only
    // when there was such a field.
    return text.empty() ? text : text + "}";
}

struct SCompressionName {
    uint32_t code; // GWQVX_COMPRESSION_*
    // The word for the sentence; the next field is the one for the JSON object.
    const char* text;
    const char* json;
};

const SCompressionName kCompressionNames[] = {
    {GWQVX_COMPRESSION_NONE, "uncompressed", "none"},
    {GWQVX_COMPRESSION_RUN_LENGTH, "run-length encoded", "run-length"},
    {GWQVX_COMPRESSION_DEFLATE, "deflate-compressed", "deflate"},
};

// Null for a code the table lacks; both callers then give the code's number.
const SCompressionName* FindCompression(uint32_t code) {
    for (const SCompressionName& name : kCompressionNames) {
        if (name.code == code) {
            return &name;
        }
    }
    return nullptr;
}

constexpr uint32_t kPixelsPerInch = GWQVX_UNIT_INCH;
constexpr uint32_t kPixelsPerCentimetre = GWQVX_UNIT_CENTIMETRE;

std::string ShortNumber(double value) {
    char text[32];
    // %g keeps six significant digits and drops ending zeros: 300.0 gives 300, 118.11 stays
    // 118.11, and 1234567 becomes 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string ResolutionText(double resolution, uint32_t unit) {
    // Infinity and NaN would otherwise be printed as inf or nan with a unit behind them.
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
std::string VersionText(uint32_t major) {
    return major != 0 ? "format version " + std::to_string(major) : "format version 3 or earlier";
}

// "colour", "greyscale", "indexed colour"; the JSON's "rgb", "grey",
// "indexed".
std::string ColourModelText(uint32_t model) {
    switch (model) {
    case GWQVX_COLOUR_RGB:
        return "colour";
    case GWQVX_COLOUR_GREY:
        return "greyscale";
    case GWQVX_COLOUR_INDEXED:
        return "indexed colour";
    default:
        return "colour model " + std::to_string(model);
    }
}

const char* ColourModelJson(uint32_t model) {
    switch (model) {
    case GWQVX_COLOUR_RGB:
        return "rgb";
    case GWQVX_COLOUR_GREY:
        return "grey";
    case GWQVX_COLOUR_INDEXED:
        return "indexed";
    default:
        // Tells DescribeFileAsJson to write the model's number instead of a name.
        return nullptr;
    }
}

// ", stores a composite and a thumbnail", or an empty text when it stores
// neither.
std::string StoredText(const gwqvx_info& info) {
    if (!info.stores_composite && !info.stores_thumbnail) {
        return "";
    }
    // The joining word is needed only between two names: a thumbnail alone gives ", stores a
    // thumbnail".
    const char* both = info.stores_composite && info.stores_thumbnail ? " and " : "";
    return std::string(", stores ") + (info.stores_composite ? "a composite" : "") + both +
           (info.stores_thumbnail ? "a thumbnail" : "");
}

// Adds a plain s for every count but 1: 1 layer, 0 layers, 5 layers. A noun with another plural
// does not fit.
std::string Plural(uint32_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace

std::string DescribeFile(const gwqvx_info& info) {
    // Each part after this one brings its own leading comma, so a part that may be empty, such as
    // StoredText, leaves no stray comma behind.
    std::string text = std::to_string(info.width) + " x " + std::to_string(info.height);
    text += ", " + std::to_string(info.depth) + "-bit " + ColourModelText(info.colour_model);
    text += ", " + ResolutionText(info.x_resolution, info.resolution_unit);
    text += ", " + CompressionText(info.compression);
    text += ", " + Plural(info.layer_count, "layer");
    text += StoredText(info);
    text += ", " + VersionText(info.format_version);
    std::string creator = CreatorText(info);
    if (!creator.empty()) {
        text += ", creator " + creator;
    }
    text += info.exif_present ? ", EXIF data" : ", no EXIF data";
    return text;
}

std::string DescribeFileAsJson(const std::string& path, const gwqvx_info& info) {
    // Each key is followed by exactly one value, which is why the choices below write something in
    // both branches: a name, or else a number or null. Close takes the opening bracket of what it
    // closes.
    CJsonWriter json(EJsonLayout::kOneLine);
    json.Open('{');
    json.Key("file");
    json.String(path);
    json.Key("width");
    json.Number(info.width);
    json.Key("height");
    json.Number(info.height);
    json.Key("bitDepth");
    json.Number(info.depth);
    json.Key("colourModel");
    if (const char* model = ColourModelJson(info.colour_model)) {
        json.String(model);
    } else {
        json.Number(info.colour_model);
    }
    json.Key("greyscale");
    // Taken from the same code as colourModel, so the two cannot disagree.
    json.Bool(info.colour_model == GWQVX_COLOUR_GREY);
    json.Key("resolution");
    json.Real(info.x_resolution);
    json.Key("resolutionUnit");
    const uint32_t unit = info.resolution_unit;
    if (unit == kPixelsPerInch || unit == kPixelsPerCentimetre) {
        json.String(unit == kPixelsPerInch ? "inch" : "centimetre");
    } else {
        json.Number(unit);
    }
    json.Key("compression");
    const SCompressionName* compression = FindCompression(info.compression);
    if (compression) {
        json.String(compression->json);
    } else {
        json.Number(info.compression);
    }
    json.Key("layers");
    json.Number(info.layer_count);
    json.Key("storesComposite");
    json.Bool(info.stores_composite != 0);
    json.Key("storesThumbnail");
    json.Bool(info.stores_thumbnail != 0);
    json.Key("formatVersion");
    // 0 means that the version was not recorded; the words say "format version 3 or earlier" for
    // it, the JSON null.
    if (info.format_version != 0) {
        json.Number(info.format_version);
    } else {
        json.Null();
    }
    json.Key("creator");
    // Written even when no field is set, as an empty object, whereas DescribeFile then leaves the
    // creator out.
    json.Open('{');
    for (const SCreatorField& field : kCreatorFields) {
        if (IsSet(info, field)) {
            json.Key(field.name);
            WriteFieldValue(json, info, field);
        }
    }
    json.Close('{');
    json.Key("exif");
    json.Bool(info.exif_present != 0);
    json.Close('{');
    return json.Text();
}

std::string FailureAsJson(const std::string& path, const SToolFailure& failure) {
    CJsonWriter json(EJsonLayout::kOneLine);
    json.Open('{');
    json.Key("file");
    json.String(path);
    json.Key("error");
    json.Open('{');
    json.Key("code");
    json.Number(failure.code);
    json.Key("name");
    json.String(ErrorName(failure.code));
    json.Key("message");
    json.String(failure.reason);
    if (!failure.hint.empty()) {
        json.Key("hint");
        json.String(failure.hint);
    }
    json.Close('{');
    json.Close('{');
    return json.Text();
}

std::string FailureReason(const std::string& path, int code, const gwqvx_failure& failure) {
    // The tool passes sound arguments: the value refused is the file's.
    if (code == GWQVX_ERR_BAD_PARAMETER) {
        return "a value in the file is not supported";
    }
    // With a negative block the test fails and the code's ordinary reason at the end is given.
    if (code == GWQVX_ERR_BAD_FILE && failure.block >= 0) {
        return "damaged or unsupported QVX file";
    }
    if (code == GWQVX_ERR_OPEN_READ) {
        // The code alone does not tell why the open failed, so the path is asked about again. An
        // empty answer leaves the ordinary reason to stand alone.
        const std::string why = ReadOpenFailureText(path);
        if (!why.empty()) {
            return ErrorReason(code) + ": " + why;
        }
    }
    return ErrorReason(code);
}
