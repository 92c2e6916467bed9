/*
 * Builds stack.xml by appending to one string. StackXml keeps the order of the layers it is given
 * and sends names through XmlAttribute and opacities through OpacityText. The src and compositeOp
 * strings go in unescaped, so they must already be fit for an attribute. CompositeOpOf can return
 * null, which a caller must replace before it fills a layer, since StackXml appends compositeOp as
 * a C string.
 */
#include "tools/qvx/ora_stack.h"

#include <cmath>
#include <cstdio>

#include "tools/qvx/utf8.h"

namespace {

// Has no four-byte form, so `code` must be below 0x10000; the callers pass single bytes and
// 0xFFFD. Latin-1 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

const char* CompositeOpOf(uint32_t blendMode) {
    // The null at index 9 keeps its place so that later numbers still match: 10 gives svg:overlay.
    static const char* const kOps[17] = {
        "svg:src-over",   "svg:darken",     "svg:lighten",    "svg:hue",        "svg:saturation",
        "svg:color",      "svg:luminosity", "svg:multiply",   "svg:screen",     nullptr,
        "svg:overlay",    "svg:hard-light", "svg:soft-light", "svg:difference", "svg:color-dodge",
        "svg:color-burn", "svg:exclusion"};
    return blendMode < 17 ? kOps[blendMode] : nullptr;
}

std::string XmlAttribute(const uint8_t* bytes, size_t size) {
    std::string out;
    // A zero byte ends the name early, so padding after it is dropped.
    for (size_t i = 0; i < size && bytes[i] != 0;) {
        const uint8_t byte = bytes[i];
        const size_t length = Utf8Length(bytes + i, size - i);
        if (length > 1) {
            out.append(reinterpret_cast<const char*>(bytes + i), length);
            i += length;
            continue;
        }
        ++i;
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // As a reference, because an XML parser turns a literal tab in an attribute into a space.
        case '\t':
            out += "&#9;";
            break;
        default:
            // Tested before the Latin-1 case. Line feed and carriage return end up here too.
            if (byte < 0x20 || byte == 0x7F) {
                AppendUtf8(out, 0xFFFD);
            } else if (length == 0) {
                AppendUtf8(out, byte); // Latin-1
            } else {
                out += char(byte);
            }
        }
    }
    return out;
}

// For opacity 2, 2/255 is 0.0078431..., written 0.007844, and x 255 gives 2.0002. The nearest
// value, 0.007843, would give 1.99997 and truncate to 1.
std::string OpacityText(uint8_t opacity) {
    // Rounded up at the sixth decimal: value x 255 lies in [opacity,
    // opacity + 0.0003).
    const double value = std::ceil(opacity / 255.0 * 1e6) / 1e6;
    char text[16];
    std::snprintf(text, sizeof text, "%.6f", value > 1 ? 1.0 : value);
    return text;
}

std::string StackXml(const SOraStack& stack) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<image version=\"0.0.3\" w=\"" + std::to_string(stack.width) + "\" h=\"" +
           std::to_string(stack.height) + "\"";
    // NaN fails the comparison and infinity the second test; both attributes are then left out.
    if (stack.resolution > 0 && std::isfinite(stack.resolution)) {
        xml += " xres=\"" + Number(stack.resolution) + "\" yres=\"" + Number(stack.resolution) +
               "\"";
    }
    xml += ">\n <stack>\n";
    for (const SOraLayer& layer : stack.layers) {
        xml += "  <layer name=\"" +
               XmlAttribute(reinterpret_cast<const uint8_t*>(layer.name.data()),
                            layer.name.size()) +
               "\" src=\"" + layer.src + "\" x=\"" + std::to_string(layer.x) + "\" y=\"" +
               std::to_string(layer.y) + "\" opacity=\"" + OpacityText(layer.opacity) +
               "\" visibility=\"" + (layer.visible ? "visible" : "hidden") +
               "\" composite-op=\"" + layer.compositeOp + "\"/>\n";
    }
    xml += " </stack>\n</image>\n";
    return xml;
}
