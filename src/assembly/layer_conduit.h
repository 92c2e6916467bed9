// A receiver that reads a file's layers as the reader describes them: it
// keeps every layer's record without its bitmaps and, for one chosen
// layer, its image bitmap, transparency plane and mask plane. Built on the
// read conduit in file-information mode, so that the description is filled
// and everything it does not keep is released as there; it only asks for
// the layers besides.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/file_description.h"
#include "assembly/read_conduit.h"

class CLayerConduit : public CGWReadConduit {
public:
    static constexpr uint32_t kNoLayer = UINT32_MAX;

    // Keeps the bitmaps of layer `wanted` (0 = the bottom layer), none for
    // kNoLayer; with `exifWanted` the description receives the parsed EXIF
    // tree (TakeExif).
    explicit CLayerConduit(uint32_t wanted = kNoLayer, bool exifWanted = false);
    ~CLayerConduit() override;

    uint8_t WantLayers() override;
    KelvorErrorCode PutLayer(SLayerInfo* layer) override;
    KelvorErrorCode PutPalette(const SPaletteInfo* palette) override;

    const SFileDescription& Description() const { return m_description; }
    // Every layer delivered, in file order, with its handles as delivered
    // (whether the layer had each bitmap); they are not the layer's any
    // more and must not be used.
    const std::vector<SLayerInfo>& Layers() const { return m_layers; }
    // The file's palette entries (4 bytes each), empty when none came.
    const std::vector<uint8_t>& Palette() const { return m_palette; }
    // The chosen layer's bitmaps, the caller's once taken (zero when none).
    HGLOBAL TakeLayerImage();
    HGLOBAL TakeLayerTransparency();
    HGLOBAL TakeLayerMask();
    // The EXIF tree, the caller's once taken (zero when none); an untaken
    // one is released with the receiver.
    HGLOBAL TakeExif();

private:
    SFileDescription m_description{};
    uint32_t m_wanted;
    std::vector<SLayerInfo> m_layers;
    std::vector<uint8_t> m_palette;
    HGLOBAL m_image = 0;
    HGLOBAL m_transparency = 0;
    HGLOBAL m_mask = 0;
};
