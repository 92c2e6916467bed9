/*
 * Saves parts of the layer and palette deliveries, then leaves the release of the remainder to the
 * base class. In file-information mode the base PutLayer releases whatever handles the record
 * still has, so a bitmap is kept by moving it to a member and zeroing its field first. The Take
 * methods hand the members out and zero them, which leaves the destructor only what was not taken.
 */
#include "assembly/layer_conduit.h"

#include <cstring>

#include "exif/exif.h"
#include "platform/global_block.h"

CLayerConduit::CLayerConduit(uint32_t wanted, bool exifWanted) : m_wanted(wanted) {
    AttachForFileInfo(&m_description, exifWanted ? 1 : 0);
}

CLayerConduit::~CLayerConduit() {
    ReleaseExif(&m_description.exif);
    ReleaseBlock(m_image);
    ReleaseBlock(m_transparency);
    ReleaseBlock(m_mask);
}

uint8_t CLayerConduit::WantLayers() {
    return 1;
}

KelvorErrorCode CLayerConduit::PutLayer(SLayerInfo* layer) {
    if (!layer) {
        return ERR_BAD_PARAMETER;
    }
    try {
        // The copy precedes the zeroing below, so its handle fields still show which bitmaps the
        // layer had.
        m_layers.push_back(*layer);
    } catch (...) { // no exception may cross back into the reader
        CGWReadConduit::PutLayer(layer);
        return ERR_OUT_OF_MEMORY;
    }
    // The record just added has index size - 1: with m_wanted 2, the third delivery matches.
    if (m_layers.size() - 1 == m_wanted) {
        m_image = layer->image;
        m_transparency = layer->transparency;
        m_mask = layer->mask;
        layer->image = 0;
        layer->transparency = 0;
        layer->mask = 0;
    }
    return CGWReadConduit::PutLayer(layer);
}

KelvorErrorCode CLayerConduit::PutPalette(const SPaletteInfo* palette) {
    const KelvorErrorCode result = CGWReadConduit::PutPalette(palette);
    if (result == ERR_NONE) {
        CLockedBlock entries(palette->entries);
        // In 32 bits a count of 0x40000000 would wrap to 0 bytes and pass the size check.
        const uint64_t bytes = uint64_t(palette->count) * 4;
        if (entries.Data() && bytes <= entries.Size()) {
            try {
                m_palette.assign(entries.Data(), entries.Data() + bytes);
            } catch (...) {
                return ERR_OUT_OF_MEMORY;
            }
        } else {
            m_palette.clear();
        }
    }
    return result;
}

HGLOBAL CLayerConduit::TakeLayerImage() {
    const HGLOBAL image = m_image;
    m_image = 0;
    return image;
}

HGLOBAL CLayerConduit::TakeLayerTransparency() {
    const HGLOBAL transparency = m_transparency;
    m_transparency = 0;
    return transparency;
}

HGLOBAL CLayerConduit::TakeLayerMask() {
    const HGLOBAL mask = m_mask;
    m_mask = 0;
    return mask;
}

HGLOBAL CLayerConduit::TakeExif() {
    const HGLOBAL exif = m_description.exif;
    m_description.exif = 0;
    return exif;
}
