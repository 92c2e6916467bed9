// The read conduit: the one receiver of the format reader. A decode request
// attaches its SFileDescription in one mode (image, frame, thumbnail or file
// information); the reader then delivers the file through the call table.
// The read conduit copies the descriptive records into the description,
// keeps the bitmaps the mode asks for, flattens raster layers onto a canvas
// in image mode and releases every other block it is handed. The request
// finally takes the result out with TakeImage, TakeFrame or TakeThumbnail.
//
// Every handle the read conduit holds is its own until a Take operation
// hands it over or it releases it; the destructor releases what is left.
// The description's EXIF handle is not among them: it is the request's to
// hand out.
#pragma once

#include <cstdint>

#include "assembly/file_description.h"
#include "assembly/flatten.h"
#include "conduit/conduit.h"

class CGWReadConduit : public VConduit {
public:
    // Mode bits.
    static constexpr uint32_t kModeFileInfo = 1;
    static constexpr uint32_t kModeExif = 2; // only together with kModeFileInfo
    static constexpr uint32_t kModeThumbnail = 4;
    static constexpr uint32_t kModeImage = 8;
    static constexpr uint32_t kModeFrame = 16;

    CGWReadConduit();
    ~CGWReadConduit() override;

    // Attach `description` in one mode: it is zeroed and its four size
    // fields written. ERR_BAD_PARAMETER for a null description.
    KelvorErrorCode AttachForImage(SFileDescription* description);
    KelvorErrorCode AttachForFrame(SFileDescription* description);
    KelvorErrorCode AttachForThumbnail(SFileDescription* description);
    // Adds the file-information bit to the mode, and the EXIF bit when
    // `exifWanted` is set.
    KelvorErrorCode AttachForFileInfo(SFileDescription* description, uint8_t exifWanted);

    // Releases, in this order, the final image, the frame image, its
    // transparency, the frame alpha, the palette's entry block, the canvas,
    // the coverage plane and the thumbnail.
    void ReleaseAll();

    uint32_t Mode() const { return m_mode; }
    // Where the frame layer lies on the canvas (its image rectangle); all
    // zero while no frame layer was collected.
    const SRect& FrameRect() const { return m_frameRect; }
    // The palette delivered (entry block and count), all zero when none.
    const SPaletteInfo& Palette() const { return m_flatten.palette; }

    // Queries: what the reader should read and deliver.
    uint8_t WantAlphaChannels() override;
    uint8_t WantSelection() override;
    uint8_t WantLayers() override;
    uint8_t WantThumbnail() override;
    uint8_t WantComposite() override;
    uint8_t WantExif() override;
    uint8_t WantReserved7() override;
    uint8_t WantReserved9() override;
    uint8_t WantReserved10() override;
    uint8_t WantReserved11() override;
    uint8_t WantReserved12() override;
    uint8_t AcceptThumbnail(const SImageSize* thumbnail, const SImageSize* image) override;

    // The description's records.
    KelvorErrorCode PutImageAttributes(const SImageAttributes* attributes) override;
    KelvorErrorCode PutExtendedInfo(const SExtendedInfo* info) override;
    KelvorErrorCode PutCreatorInfo(const SCreatorInfo* info) override;
    KelvorErrorCode PutExifData(HGLOBAL* exif) override;
    KelvorErrorCode PutFormatInfo(const SFormatInfo* info) override;
    KelvorErrorCode SetFormatOptions(uint32_t value) override;
    KelvorErrorCode GetFormatValue(uint32_t* out) override;
    KelvorErrorCode GetFormatInfo(SFormatInfo* out) override;
    KelvorErrorCode GetFormatOptions(uint32_t* out) override;
    KelvorErrorCode GetThumbnailSize(SImageSize* size) override;

    // Bitmaps and blocks: kept or released.
    KelvorErrorCode PutPalette(const SPaletteInfo* palette) override;
    KelvorErrorCode PutSelection(SSelectionInfo* selection) override;
    KelvorErrorCode PutLayer(SLayerInfo* layer) override;
    KelvorErrorCode PutComposite(HGLOBAL image) override;
    KelvorErrorCode PutCompositeWithAlpha(HGLOBAL image, HGLOBAL transparency) override;
    KelvorErrorCode PutImage(HGLOBAL image) override;
    KelvorErrorCode PutImageWithAlpha(HGLOBAL image, HGLOBAL second) override;
    KelvorErrorCode PutShape(SShapeInfo* shape) override;
    KelvorErrorCode EndShapes() override;
    KelvorErrorCode PutThumbnail(SBitmapPair* pair) override;
    KelvorErrorCode BeginAlphaChannels(uint32_t count) override;
    KelvorErrorCode PutAlphaChannel(SAlphaChannelInfo* channel) override;

    // Operations the reader never calls.
    KelvorErrorCode Reserved24(uintptr_t value) override;
    KelvorErrorCode Reserved34(uintptr_t value) override;
    KelvorErrorCode Reserved35(uintptr_t value) override;
    KelvorErrorCode Reserved36(uintptr_t value) override;
    KelvorErrorCode Reserved37(uintptr_t first, uintptr_t second) override;
    KelvorErrorCode Reserved38() override;
    KelvorErrorCode Reserved39(uintptr_t value) override;
    KelvorErrorCode Reserved40(uintptr_t value) override;
    KelvorErrorCode Reserved41(uintptr_t value) override;
    KelvorErrorCode Reserved42(uintptr_t value) override;
    KelvorErrorCode Reserved43(uintptr_t value) override;
    KelvorErrorCode Reserved44(uintptr_t value) override;
    KelvorErrorCode Reserved45(uintptr_t first, uintptr_t second) override;
    KelvorErrorCode Reserved46(uintptr_t first, uintptr_t second) override;
    KelvorErrorCode Reserved47(uintptr_t value) override;
    KelvorErrorCode Reserved48() override;
    KelvorErrorCode Reserved49(uintptr_t value) override;
    KelvorErrorCode Reserved50(uintptr_t value) override;
    KelvorErrorCode Reserved51(uintptr_t value) override;
    KelvorErrorCode Reserved52(uintptr_t value) override;
    KelvorErrorCode Reserved55(uintptr_t value) override;
    KelvorErrorCode Reserved56(uintptr_t value) override;
    KelvorErrorCode Reserved57(uintptr_t value) override;
    KelvorErrorCode Reserved58(uintptr_t value) override;

    // The request's own operations, after the 58 of the call table. Each
    // Take writes the held handle to every non-null pointer (zero when none
    // is held) and forgets what it wrote; a null pointer leaves its handle
    // held.
    virtual void TakeThumbnail(HGLOBAL* out);
    virtual void TakeImage(HGLOBAL* out);
    virtual void TakeFrame(HGLOBAL* image, HGLOBAL* transparency, HGLOBAL* alpha);
    // Image mode while no final image is held.
    virtual uint8_t NeedImage();
    // After a successful read: mixes the canvas with white through its
    // coverage plane where more than one layer (or a layer with
    // transparency) was flattened onto a 24-bit or greyscale image, gives a
    // greyscale canvas the identity grey ramp, and makes the canvas the
    // final image. Answers 0.
    virtual KelvorErrorCode Finish();

    // The decode path the flattening and the mix with white take (RunReader
    // sets the read's).
    void UseDecodePath(EDecodePath path) { m_flatten.decodePath = path; }

protected:
    // The canvas, coverage plane, single-layer flag and palette, as the
    // flattening sees them.
    SFlattenState& FlattenState() { return m_flatten; }

private:
    KelvorErrorCode Attach(SFileDescription* description, uint32_t mode);
    KelvorErrorCode Keep(HGLOBAL image);
    void CollectFrameLayer(SLayerInfo* layer);

    uint32_t m_mode = 0;
    SFlattenState m_flatten{};
    HGLOBAL m_finalImage = 0;
    HGLOBAL m_frameImage = 0;
    HGLOBAL m_frameTransparency = 0;
    HGLOBAL m_frameAlpha = 0;
    SFormatInfo* m_formatInfo = nullptr;
    SFileDescription* m_description = nullptr;
    HGLOBAL m_thumbnail = 0;
    uint32_t m_layerCounter = 0;
    SRect m_frameRect{};
};
