/*
 * Decides for each delivery whether it is copied, kept or released, going by the mode bits and the
 * handles already held. Attach must come first, because it points m_formatInfo and the
 * flattening's attributes into the caller's record, which the descriptive Put methods then fill.
 * NeedImage steers image mode: the first composite or image accepted becomes m_finalImage and ends
 * the flattening, and without one Finish promotes the canvas. Handles that are taken over are
 * mostly cleared in the sender's record, so that each has one owner, and ReleaseAll releases those
 * that no Take method handed out.
 */
#include "assembly/read_conduit.h"

#include <cstring>

#include "assembly/white_merge.h"
#include "exif/exif.h"

// The flattening only clears this flag and Attach does not set it again, so it has to be 1 before
// the first layer.
CGWReadConduit::CGWReadConduit() {
    m_flatten.singleLayer = 1;
}

CGWReadConduit::~CGWReadConduit() {
    ReleaseAll();
}

// ---- Attaching ----

KelvorErrorCode CGWReadConduit::Attach(SFileDescription* description, uint32_t mode) {
    if (!description) {
        return ERR_BAD_PARAMETER;
    }
    // The description is borrowed: three pointers now lead into it, so it must outlive every
    // delivery and Finish.
    m_description = description;
    m_formatInfo = &description->formatInfo;
    m_flatten.attributes = &description->attributes;
    // Wipes the record without releasing anything in it, so an EXIF handle from earlier use must
    // have been taken out before. The size fields have to be written after this.
    std::memset(description, 0, sizeof *description);
    description->attributes.size = sizeof(SImageAttributes);
    description->formatInfo.size = sizeof(SFormatInfo);
    description->extendedInfo.size = sizeof(SExtendedInfo);
    description->creatorInfo.size = sizeof(SCreatorInfo);
    m_mode = mode;
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::AttachForImage(SFileDescription* description) {
    return Attach(description, kModeImage);
}

KelvorErrorCode CGWReadConduit::AttachForFrame(SFileDescription* description) {
    return Attach(description, kModeFrame);
}

KelvorErrorCode CGWReadConduit::AttachForThumbnail(SFileDescription* description) {
    return Attach(description, kModeThumbnail);
}

KelvorErrorCode CGWReadConduit::AttachForFileInfo(SFileDescription* description,
                                                  uint8_t exifWanted) {
    // Unlike the other three requests, this one adds to the mode in force: with mode 8 and EXIF
    // wanted, 8 | 1 | 2 gives 11.
    const uint32_t gained = exifWanted ? kModeFileInfo | kModeExif : kModeFileInfo;
    return Attach(description, m_mode | gained);
}

// Each field is overwritten with what ReleaseBlock answers, and the palette is reset as a whole so
// that no count outlives its entry block. A second call, such as the destructor's after an
// explicit one, therefore finds nothing left to release.
void CGWReadConduit::ReleaseAll() {
    m_finalImage = ReleaseBlock(m_finalImage);
    m_frameImage = ReleaseBlock(m_frameImage);
    m_frameTransparency = ReleaseBlock(m_frameTransparency);
    m_frameAlpha = ReleaseBlock(m_frameAlpha);
    ReleaseBlock(m_flatten.palette.entries);
    m_flatten.palette = SPaletteInfo{};
    m_flatten.canvas = ReleaseBlock(m_flatten.canvas);
    m_flatten.coverage = ReleaseBlock(m_flatten.coverage);
    m_thumbnail = ReleaseBlock(m_thumbnail);
}

// ---- Queries ----

uint8_t CGWReadConduit::NeedImage() {
    // Turns to 0 as soon as a final image is held, which also turns off WantComposite and, outside
    // frame mode, WantLayers.
    return (m_mode & kModeImage) && !m_finalImage;
}

uint8_t CGWReadConduit::WantLayers() {
    // Frame mode keeps asking after a frame was collected, since CollectFrameLayer has to count
    // every layer.
    return (m_mode & kModeFrame) || NeedImage();
}

uint8_t CGWReadConduit::WantComposite() {
    return NeedImage();
}

uint8_t CGWReadConduit::WantThumbnail() {
    return (m_mode & kModeThumbnail) && !m_thumbnail;
}

uint8_t CGWReadConduit::AcceptThumbnail(const SImageSize*, const SImageSize*) {
    // Neither size matters; a thumbnail is accepted as long as none is held.
    return WantThumbnail();
}

uint8_t CGWReadConduit::WantAlphaChannels() {
    // One plane is enough for a frame, so the answer becomes 0 once PutAlphaChannel has kept one.
    return (m_mode & kModeFrame) && !m_frameAlpha;
}

uint8_t CGWReadConduit::WantExif() {
    return (m_mode & kModeExif) ? 1 : 0;
}

uint8_t CGWReadConduit::WantSelection() {
    return 0;
}
uint8_t CGWReadConduit::WantReserved7() {
    return 0;
}
uint8_t CGWReadConduit::WantReserved9() {
    return 0;
}
uint8_t CGWReadConduit::WantReserved10() {
    return 0;
}
uint8_t CGWReadConduit::WantReserved11() {
    return 0;
}
uint8_t CGWReadConduit::WantReserved12() {
    return 0;
}

// ---- The description's records ----

KelvorErrorCode CGWReadConduit::PutImageAttributes(const SImageAttributes* attributes) {
    // The size must match exactly, because the copy below takes the whole structure.
    if (!attributes || attributes->size != sizeof(SImageAttributes) || !m_description) {
        return ERR_BAD_PARAMETER;
    }
    // The flattening reads this same record through its attributes pointer, so the attributes must
    // arrive before the first layer, whose canvas takes its dimensions and depth from them.
    std::memcpy(&m_description->attributes, attributes, sizeof *attributes);
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutExtendedInfo(const SExtendedInfo* info) {
    if (!info || !m_description) {
        return ERR_BAD_PARAMETER;
    }
    std::memcpy(&m_description->extendedInfo, info, sizeof *info);
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutCreatorInfo(const SCreatorInfo* info) {
    if (!info || info->size != sizeof(SCreatorInfo) || !m_description) {
        return ERR_BAD_PARAMETER;
    }
    std::memcpy(&m_description->creatorInfo, info, sizeof *info);
    return ERR_NONE;
}

// The parsed EXIF tree is kept only where the request will hand it out: in a
// file-information request that asked for it. Anywhere else nobody would
// ever free it, so it is released at once; so is a tree that a second
// delivery replaces.
KelvorErrorCode CGWReadConduit::PutExifData(HGLOBAL* exif) {
    if (!exif) {
        return ERR_BAD_PARAMETER;
    }
    // Ownership passes here, before any test of the mode: the sender's handle is zeroed whether
    // the tree is kept or released.
    HGLOBAL tree = *exif;
    *exif = 0;
    if (!tree) {
        return ERR_NONE;
    }
    const uint32_t wanted = kModeFileInfo | kModeExif;
    if (m_description && (m_mode & wanted) == wanted) {
        HGLOBAL previous = m_description->exif;
        // The same tree delivered twice must survive, as it is stored again just below.
        if (previous && previous != tree) {
            ReleaseExif(&previous);
        }
        m_description->exif = tree;
    } else {
        ReleaseExif(&tree);
    }
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutFormatInfo(const SFormatInfo* info) {
    if (!info || info->size != sizeof(SFormatInfo) || !m_formatInfo) {
        return ERR_BAD_PARAMETER;
    }
    // The options belong to SetFormatOptions, not to the delivered record: if 4 was set and a
    // record arrives with 0, the value stays 4.
    const uint32_t options = m_formatInfo->options;
    std::memcpy(m_formatInfo, info, sizeof *info);
    m_formatInfo->options = options;
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::SetFormatOptions(uint32_t value) {
    if (!m_formatInfo) {
        return ERR_BAD_PARAMETER;
    }
    m_formatInfo->options = value;
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::GetFormatOptions(uint32_t* out) {
    if (!out || !m_formatInfo) {
        return ERR_BAD_PARAMETER;
    }
    *out = m_formatInfo->options;
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::GetFormatValue(uint32_t* out) {
    if (!out || !m_formatInfo) {
        return ERR_BAD_PARAMETER;
    }
    *out = m_formatInfo->formatValue;
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::GetFormatInfo(SFormatInfo* out) {
    // The caller fills in the size before the call; it is checked as input and then overwritten by
    // the copy.
    if (!out || out->size != sizeof(SFormatInfo) || !m_formatInfo) {
        return ERR_BAD_PARAMETER;
    }
    std::memcpy(out, m_formatInfo, sizeof *out);
    return ERR_NONE;
}

// No size to offer: the record keeps its size field and is zero otherwise.
KelvorErrorCode CGWReadConduit::GetThumbnailSize(SImageSize* size) {
    if (!size || size->size != sizeof(SImageSize)) {
        return ERR_BAD_PARAMETER;
    }
    std::memset(size, 0, sizeof *size);
    size->size = sizeof(SImageSize);
    return ERR_NONE;
}

// ---- Bitmaps and blocks ----

KelvorErrorCode CGWReadConduit::PutPalette(const SPaletteInfo* palette) {
    if (!palette) {
        return ERR_BAD_PARAMETER;
    }
    const HGLOBAL entries = palette->entries;
    // A repeated delivery of the block already held must not release it. A different handle, zero
    // included, replaces the old block.
    if (m_flatten.palette.entries != entries) {
        ReleaseBlock(m_flatten.palette.entries);
    }
    m_flatten.palette.size = sizeof(SPaletteInfo);
    m_flatten.palette.entries = entries;
    // The record is const, so its handle cannot be cleared; the block is nevertheless the read
    // conduit's from here on.
    m_flatten.palette.count = palette->count;
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutSelection(SSelectionInfo* selection) {
    if (!selection) {
        return ERR_BAD_PARAMETER;
    }
    // Selections are not kept in any mode. Zeroing the record afterwards leaves the sender no
    // handle to a released block.
    ReleaseBlock(selection->plane);
    std::memset(selection, 0, sizeof *selection);
    return ERR_NONE;
}

// A shape's entry block sits in its payload at an offset fixed by the shape
// type; a set do-not-release flag leaves it to whoever set the flag.
KelvorErrorCode CGWReadConduit::PutShape(SShapeInfo* shape) {
    if (!shape) {
        return ERR_BAD_PARAMETER;
    }
    const uint32_t type = shape->type;
    uint32_t blockAt;
    uint32_t keepAt;
    if (type == 1) {
        blockAt = kShapeType1EntryBlock;
        keepAt = kShapeType1KeepEntries;
    } else if (type >= 2 && type <= 4) {
        blockAt = kShapeOtherEntryBlock;
        keepAt = kShapeOtherKeepEntries;
    } else {
        // Types other than 1 to 4 have no known entry block, so their payload is left untouched
        // and the read goes on.
        return ERR_NONE;
    }
    if (shape->payload[keepAt] != 0) {
        return ERR_NONE;
    }
    uint32_t value;
    // The payload stores the handle as a 32-bit value at a byte offset; memcpy reads it without
    // relying on alignment.
    std::memcpy(&value, shape->payload + blockAt, sizeof value);
    ReleaseBlock(HandleFromValue(value));
    value = 0;
    // Writes the zero back, so that the released block cannot be reached through the shape again.
    std::memcpy(shape->payload + blockAt, &value, sizeof value);
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::EndShapes() {
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutThumbnail(SBitmapPair* pair) {
    if (!pair) {
        return ERR_BAD_PARAMETER;
    }
    const HGLOBAL image = pair->image;
    const HGLOBAL transparency = pair->transparency;
    pair->image = 0;
    pair->transparency = 0;
    // A delivery without an image keeps the thumbnail already held.
    if (image && image != m_thumbnail) {
        // A later thumbnail replaces the earlier one; only the image is kept, the transparency is
        // not.
        ReleaseBlock(m_thumbnail);
        m_thumbnail = image;
    }
    // If both fields carried one handle, releasing it here would free the thumbnail just stored.
    if (transparency != image) {
        ReleaseBlock(transparency);
    }
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::BeginAlphaChannels(uint32_t) {
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutAlphaChannel(SAlphaChannelInfo* channel) {
    if (!channel) {
        return ERR_BAD_PARAMETER;
    }
    // The first non-zero plane wins: a zero plane leaves m_frameAlpha at 0, so the next channel is
    // still taken. Later planes are released below.
    if ((m_mode & kModeFrame) && !m_frameAlpha) {
        // The record keeps its handle field; the reader does not release it.
        m_frameAlpha = channel->plane;
        return ERR_NONE;
    }
    ReleaseBlock(channel->plane);
    std::memset(channel, 0, sizeof *channel);
    return ERR_NONE;
}

// The image becomes the final image while one is needed, else it is
// released.
KelvorErrorCode CGWReadConduit::Keep(HGLOBAL image) {
    if (!image) {
        return ERR_BAD_PARAMETER;
    }
    // The first image accepted stays; later ones are released. Outside image mode nothing is
    // needed, so every image is released.
    if (NeedImage()) {
        m_finalImage = image;
    } else if (image != m_finalImage) {
        // The held image delivered again is left alone, because m_finalImage still refers to it.
        ReleaseBlock(image);
    }
    return ERR_NONE;
}

KelvorErrorCode CGWReadConduit::PutComposite(HGLOBAL image) {
    return Keep(image);
}

KelvorErrorCode CGWReadConduit::PutImage(HGLOBAL image) {
    return Keep(image);
}

KelvorErrorCode CGWReadConduit::PutCompositeWithAlpha(HGLOBAL image, HGLOBAL transparency) {
    // Has to be worked out before PutComposite, which stores the image and so makes NeedImage
    // answer 0. Without it the mix below could touch an image that Keep had released.
    const bool kept = image && NeedImage();
    const KelvorErrorCode result = PutComposite(image);
    if (transparency && transparency != image) {
        if (result == ERR_NONE && kept) {
            // Works on the handle now held as m_finalImage, so the result needs no further
            // storing; the plane is of no use afterwards.
            MergeWithWhite(image, transparency, m_flatten.decodePath, m_flatten.threads);
        }
        ReleaseBlock(transparency);
    }
    return result;
}

// The second handle is released on every path: it is ours from the call on,
// whether or not the image is accepted.
KelvorErrorCode CGWReadConduit::PutImageWithAlpha(HGLOBAL image, HGLOBAL second) {
    const KelvorErrorCode result = PutImage(image);
    // An equal handle was already kept or released by PutImage.
    if (second != image) {
        ReleaseBlock(second);
    }
    return result;
}

// ---- Layers ----

KelvorErrorCode CGWReadConduit::PutLayer(SLayerInfo* layer) {
    if (!layer) {
        return ERR_BAD_PARAMETER;
    }
    const uint32_t type = layer->type;
    const bool raster = type == kLayerRaster0 || type == kLayerRaster1 || type == kLayerRaster2;
    // Layers that are not raster, or that nobody needs any more because a composite arrived, are
    // dropped with success so that the read continues.
    if (!raster || !(NeedImage() || (m_mode & kModeFrame))) {
        ReleaseLayerBitmaps(layer);
        return ERR_NONE;
    }
    // FlattenLayer and CollectFrameLayer both read the attached attributes without testing for
    // null.
    if (!m_description) {
        ReleaseLayerBitmaps(layer);
        return ERR_BAD_PARAMETER;
    }
    // Image mode goes first; FlattenLayer releases the bitmaps itself, so no release follows here.
    if (NeedImage()) {
        return FlattenLayer(&m_flatten, layer);
    }
    CollectFrameLayer(layer);
    // A collected image and transparency are already zeroed in the record, so this frees only what
    // the frame did not take.
    ReleaseLayerBitmaps(layer);
    return ERR_NONE;
}

// The frame is the topmost layer, and only when every layer up to it was a
// raster layer that reached here: the count of collected layers must reach
// the file's layer count exactly at a shown layer with pixels.
void CGWReadConduit::CollectFrameLayer(SLayerInfo* layer) {
    // Counts before any test, so hidden and empty layers count too. With layerCount 3 only the
    // third raster layer can match; if one of the three is of another type, PutLayer never gets
    // here for it, the count ends at 2 and no frame is kept.
    ++m_layerCounter;
    const SRect imageRect = layer->imageRect;
    const RECT rect = ToRECT(imageRect);
    const HGLOBAL image = layer->image;
    if (m_layerCounter != m_description->attributes.layerCount || !image || IsRectEmpty(&rect) ||
        !(layer->flags & kLayerShown)) {
        return;
    }
    m_frameImage = ReleaseBlock(m_frameImage);
    m_frameTransparency = ReleaseBlock(m_frameTransparency);
    m_frameImage = image;
    m_frameTransparency = layer->transparency;
    m_frameRect = imageRect;
    // Moves the handles out of the record, since PutLayer releases whatever it still finds there.
    layer->image = 0;
    layer->transparency = 0;
}

// ---- The request's operations ----

void CGWReadConduit::TakeThumbnail(HGLOBAL* out) {
    if (out) {
        *out = m_thumbnail;
        m_thumbnail = 0;
    }
}

void CGWReadConduit::TakeImage(HGLOBAL* out) {
    if (out) {
        *out = m_finalImage;
        // In image mode NeedImage answers 1 again after this, so the image should be taken only
        // when the read is over.
        m_finalImage = 0;
    }
}

void CGWReadConduit::TakeFrame(HGLOBAL* image, HGLOBAL* transparency, HGLOBAL* alpha) {
    if (image) {
        *image = m_frameImage;
        m_frameImage = 0;
    }
    if (transparency) {
        *transparency = m_frameTransparency;
        m_frameTransparency = 0;
    }
    if (alpha) {
        *alpha = m_frameAlpha;
        m_frameAlpha = 0;
    }
}

// Unpainted canvas pixels are black. Where the coverage plane says that
// not everything was painted fully, the canvas is mixed with white, but
// only when more than one layer (or one with transparency) was flattened
// onto a 24-bit or greyscale image; a single opaque layer and paletted
// canvases are left as painted.
KelvorErrorCode CGWReadConduit::Finish() {
    // A composite already held takes precedence; a canvas painted before it came stays put until
    // ReleaseAll.
    if (!NeedImage() || !m_flatten.canvas) {
        return ERR_NONE;
    }
    const uint16_t depth = m_description ? m_description->attributes.bitDepth : 0;
    const uint8_t greyscale = m_description ? m_description->attributes.greyscale : 0;
    if (m_flatten.coverage) {
        if (m_description && !m_flatten.singleLayer && (depth == 24 || greyscale == 1)) {
            MergeWithWhite(m_flatten.canvas, m_flatten.coverage, m_flatten.decodePath, m_flatten.threads);
        }
        // The plane has served its purpose once the mix is done or ruled out, and it is released
        // in both cases.
        m_flatten.coverage = ReleaseBlock(m_flatten.coverage);
    }
    if (greyscale == 1) {
        NormaliseGreyPalette(m_flatten.canvas);
    }
    m_finalImage = m_flatten.canvas;
    // The block now belongs to m_finalImage; a handle left here would make ReleaseAll release it
    // twice. It also makes a second Finish do nothing.
    m_flatten.canvas = 0;
    return ERR_NONE;
}

// ---- Operations the reader never calls ----

KelvorErrorCode CGWReadConduit::Reserved24(uintptr_t) {
    // Answers success, unlike the other reserved operations below.
    return ERR_NONE;
}

// These macros define whole member functions, so their uses take no semicolon; the name must also
// be declared in the class with the same number of parameters.
#define GW_NOT_SUPPORTED_1(name)                                                                   \
    KelvorErrorCode CGWReadConduit::name(uintptr_t) {                                              \
        return ERR_NOT_SUPPORTED;                                                                  \
    }
#define GW_NOT_SUPPORTED_2(name)                                                                   \
    KelvorErrorCode CGWReadConduit::name(uintptr_t, uintptr_t) {                                   \
        return ERR_NOT_SUPPORTED;                                                                  \
    }

GW_NOT_SUPPORTED_1(Reserved34)
GW_NOT_SUPPORTED_1(Reserved35)
GW_NOT_SUPPORTED_1(Reserved36)
GW_NOT_SUPPORTED_2(Reserved37)
GW_NOT_SUPPORTED_1(Reserved39)
GW_NOT_SUPPORTED_1(Reserved40)
GW_NOT_SUPPORTED_1(Reserved41)
GW_NOT_SUPPORTED_1(Reserved42)
GW_NOT_SUPPORTED_1(Reserved43)
GW_NOT_SUPPORTED_1(Reserved44)
GW_NOT_SUPPORTED_2(Reserved45)
GW_NOT_SUPPORTED_2(Reserved46)
GW_NOT_SUPPORTED_1(Reserved47)
GW_NOT_SUPPORTED_1(Reserved49)
GW_NOT_SUPPORTED_1(Reserved50)
GW_NOT_SUPPORTED_1(Reserved51)
GW_NOT_SUPPORTED_1(Reserved52)
GW_NOT_SUPPORTED_1(Reserved55)

KelvorErrorCode CGWReadConduit::Reserved38() {
    // Written out, like Reserved48, because neither macro covers an operation without parameters.
    return ERR_NOT_SUPPORTED;
}
KelvorErrorCode CGWReadConduit::Reserved48() {
    return ERR_NOT_SUPPORTED;
}

KelvorErrorCode CGWReadConduit::Reserved56(uintptr_t) {
    // The last three answer a read error instead of ERR_NOT_SUPPORTED, so they cannot use the
    // macros.
    return ERR_READ;
}
KelvorErrorCode CGWReadConduit::Reserved57(uintptr_t) {
    return ERR_READ;
}
KelvorErrorCode CGWReadConduit::Reserved58(uintptr_t) {
    return ERR_READ;
}
