// The stack.xml of an OpenRaster file: the image's size and resolution and
// one <layer> per layer, top layer first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SOraLayer {
    std::string name; // the file's bytes
    std::string src;  // "data/layer000.png"
    int32_t x = 0;
    int32_t y = 0;
    uint8_t opacity = 255;
    bool visible = true;
    const char* compositeOp = "svg:src-over";
};

struct SOraStack {
    uint32_t width = 0;
    uint32_t height = 0;
    double resolution = 0; // pixels per inch; 0 when the file gives none
    std::vector<SOraLayer> layers; // top layer first
};

std::string StackXml(const SOraStack& stack);

// The composite-op of a blend mode (the library's numbers): "svg:multiply"
// and so on; null for Dissolve (which has none) and for a mode that has no
// name.
const char* CompositeOpOf(uint32_t blendMode);

// The bytes as text for an XML attribute: UTF-8 kept (other bytes read as
// Latin-1), the five markup characters escaped, control characters that
// XML cannot hold replaced by U+FFFD.
std::string XmlAttribute(const uint8_t* bytes, size_t size);

// Opacity 0..255 as OpenRaster's 0 to 1, written so that both rounding and
// truncation of value x 255 give the byte back.
std::string OpacityText(uint8_t opacity);
