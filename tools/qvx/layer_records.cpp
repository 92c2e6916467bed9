/*
 * Reads the layer records of an open file into a vector and turns them into text lines and JSON
 * members. ReadLayerRecords fills the vector, and the other functions work on one record at a time
 * without touching the file. The small tests on masks, rectangles and blend ranges hold the rules
 * for when such a part of a record counts, so that the descriptions and the conversions judge a
 * layer alike.
 */
#include "tools/qvx/layer_records.h"

#include <cstring>

namespace {

// The bounds 0, 0, 255, 255 are the range that lets every level pass; with any other bounds the
// range counts as set.
bool IsFullRange(const uint8_t bounds[4]) {
    return bounds[0] == 0 && bounds[1] == 0 && bounds[2] == 255 && bounds[3] == 255;
}

// Gives "left,top WIDTHxHEIGHT": left -10, top 5, right 30, bottom 25 reads "-10,5 40x20". The
// sizes are subtracted in 64 bits, because the distance between two far corners can exceed 32
// bits; an inverted rectangle gives a negative size.
std::string RectText(const gwqvx_rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
           std::to_string(int64_t(rect.right) - rect.left) + "x" +
           std::to_string(int64_t(rect.bottom) - rect.top);
}

void WriteRect(CJsonWriter& json, const gwqvx_rect& rect) {
    json.Open('{');
    json.Key("left");
    json.Number(rect.left);
    json.Key("top");
    json.Number(rect.top);
    json.Key("right");
    json.Number(rect.right);
    json.Key("bottom");
    json.Number(rect.bottom);
    json.Close('{');
}

void WriteBounds(CJsonWriter& json, const uint8_t bounds[4]) {
    json.Open('[');
    for (int i = 0; i < 4; ++i) {
        // Each array element is announced with Item before its value, as each object member is
        // with Key.
        json.Item();
        json.Number(bounds[i]);
    }
    json.Close('[');
}

// Indexed by the position of the range in the record, so the order must stay that of
// `blend_ranges`.
const char* const kRangeChannels[5] = {"grey", "red", "green", "blue", "fifth"};

} // namespace

int ReadLayerRecords(gwqvx_file* file, uint32_t count, std::vector<gwqvx_layer>* layers) {
    // The vector is emptied first; after a failure it still holds the records read before the one
    // that failed.
    layers->clear();
    for (uint32_t index = 0; index < count; ++index) {
        gwqvx_layer layer = GWQVX_LAYER_INIT;
        const int status = gwqvx_get_layer(file, index, &layer);
        if (status == GWQVX_ERR_BAD_PARAMETER) {
            // No record of that index: a file that announces more layers
            // than it stores (one that keeps its composite alone, say).
            gwqvx_failure failure = GWQVX_FAILURE_INIT;
            gwqvx_last_failure(file, &failure);
            // The same code can also mean that the file itself is at fault. Only when the failure
            // does not come from the file is it taken as the end of the list; otherwise the code
            // is returned below.
            if (!failure.from_file) {
                return GWQVX_OK;
            }
        }
        if (status != GWQVX_OK) {
            return status;
        }
        // Ends the name in its last byte whatever was stored, since callers also use it as a C
        // string.
        layer.name[sizeof layer.name - 1] = 0;
        layers->push_back(layer);
    }
    return GWQVX_OK;
}

std::string BlendModeText(uint32_t mode) {
    const char* name = gwqvx_blend_mode_name(mode);
    return name ? name : "mode " + std::to_string(mode);
}

std::string LayerKindText(const gwqvx_layer& layer) {
    switch (layer.kind) {
    case GWQVX_LAYER_RASTER:
        return "raster";
    case GWQVX_LAYER_VECTOR:
        return "vector";
    case GWQVX_LAYER_ADJUSTMENT:
        return "adjustment " + std::to_string(layer.adjustment_type);
    }
    return "kind " + std::to_string(layer.kind);
}

// An inverted rectangle counts as empty too: left 10 and right 10, or left 10 and right 4, hold no
// pixel.
bool IsEmptyRect(const gwqvx_rect& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

bool MaskInUse(const gwqvx_layer& layer) {
    return layer.has_mask && !layer.mask_disabled;
}

bool HasSourceRanges(const gwqvx_layer& layer) {
    // A count of 0 means that the record has no ranges, so the entries are not looked at. The
    // first four entries decide; the fifth is written to the JSON but does not count here.
    for (int k = 0; k < 4 && layer.blend_range_count != 0; ++k) {
        if (!IsFullRange(layer.blend_ranges[k].source)) {
            return true;
        }
    }
    return false;
}

bool HasDestinationRanges(const gwqvx_layer& layer) {
    for (int k = 0; k < 4 && layer.blend_range_count != 0; ++k) {
        if (!IsFullRange(layer.blend_ranges[k].destination)) {
            return true;
        }
    }
    return false;
}

std::string DescribeLayer(uint32_t index, const gwqvx_layer& layer) {
    // The JSON writer is used here just to quote and escape the name, which may hold any bytes.
    CJsonWriter name;
    name.String(reinterpret_cast<const uint8_t*>(layer.name), sizeof layer.name);
    std::string line = std::to_string(index) + "  " + name.Text() + "  " + LayerKindText(layer) +
                       "  " + BlendModeText(layer.blend_mode) + "  opacity " +
                       std::to_string(layer.opacity) + "  " + (layer.visible ? "shown" : "hidden");
    if (layer.transparency_protected) {
        line += "  protected";
    }
    if (layer.link_group != 0) {
        line += "  link " + std::to_string(layer.link_group);
    }
    line += "  image " + RectText(layer.image_rect);
    // The words from here on appear only when they apply, apart from the image rectangle, so a
    // plain layer gives a short line and a missing word means that the feature is absent.
    if (layer.has_mask) {
        line += "  mask " + RectText(layer.mask_rect);
        line += layer.mask_outside_visible ? " outside-visible" : " outside-hidden";
        if (layer.mask_disabled) {
            line += " disabled";
        }
    }
    if (layer.has_transparency) {
        line += "  transparency";
    }
    if (HasSourceRanges(layer) || HasDestinationRanges(layer)) {
        line += "  blend-ranges";
    }
    return line;
}

// Writes key and value in pairs into an object that the caller opens and closes. A mask, a mode
// name or blend ranges that the layer lacks are written as null, so these keys are present for
// every layer.
void WriteLayerMembers(CJsonWriter& json, uint32_t index, const gwqvx_layer& layer) {
    json.Key("index");
    json.Number(index);
    json.Key("name");
    json.String(reinterpret_cast<const uint8_t*>(layer.name), sizeof layer.name);
    json.Key("kind");
    json.String(layer.kind == GWQVX_LAYER_RASTER   ? "raster"
                : layer.kind == GWQVX_LAYER_VECTOR ? "vector"
                                                   : "adjustment");
    json.Key("type");
    json.Number(layer.type);
    // This key is the exception: it is left out for the other kinds of layer.
    if (layer.kind == GWQVX_LAYER_ADJUSTMENT) {
        json.Key("adjustment_type");
        json.Number(layer.adjustment_type);
    }
    json.Key("blend_mode");
    const char* mode = gwqvx_blend_mode_name(layer.blend_mode);
    if (mode) {
        json.String(mode);
    } else {
        json.Null();
    }
    json.Key("blend_mode_code");
    json.Number(layer.blend_mode);
    json.Key("opacity");
    json.Number(layer.opacity);
    json.Key("visible");
    json.Bool(layer.visible != 0);
    json.Key("transparency_protected");
    json.Bool(layer.transparency_protected != 0);
    json.Key("link_group");
    json.Number(layer.link_group);
    json.Key("image_rect");
    WriteRect(json, layer.image_rect);
    json.Key("has_transparency");
    json.Bool(layer.has_transparency != 0);
    json.Key("mask");
    if (layer.has_mask) {
        json.Open('{');
        json.Key("rect");
        WriteRect(json, layer.mask_rect);
        json.Key("outside_visible");
        json.Bool(layer.mask_outside_visible != 0);
        json.Key("disabled");
        json.Bool(layer.mask_disabled != 0);
        json.Key("linked");
        json.Bool(layer.mask_linked != 0);
        json.Close('{');
    } else {
        json.Null();
    }
    json.Key("blend_ranges");
    // The blend ranges are the last member, which is why the function can return here. A member
    // added later must go above this block, or layers without ranges would lose it.
    if (layer.blend_range_count == 0) {
        json.Null();
        return;
    }
    json.Open('{');
    for (int k = 0; k < 5; ++k) {
        json.Key(kRangeChannels[k]);
        json.Open('{');
        json.Key("source");
        WriteBounds(json, layer.blend_ranges[k].source);
        json.Key("destination");
        WriteBounds(json, layer.blend_ranges[k].destination);
        json.Close('{');
    }
    json.Close('{');
}
