// The C interface: an open file is its source (a path or the caller's
// bytes), the options and the description read on opening. Every call that
// needs pixels runs one decode request of its own over a new file object of
// that source, through the same pipeline as the exports, and converts what
// the request hands out. Nothing is shared between open files.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "api/decode.h"
#include "api/limits.h"
#include "api/pixels.h"
#include "api/sdk_decode_path.h"
#include "api/stream_decoder.h"
#include "api/struct_size.h"
#include "assembly/layer_conduit.h"
#include "exif/exif.h"
#include "gwqvx/api.h"
#include "io/disk_file.h"
#include "io/memory_file.h"
#include "io/stream_file.h"
#include "io/watched_file.h"
#include "platform/decode_limits.h"
#include "platform/dib.h"
#include "platform/global_block.h"
#include "platform/kelvor_error.h"
#include "platform/mfc.h"
#include "platform/pixel_memory.h"
#include "reader/creator.h"
#include "reader/exif_capture.h"

struct gwqvx_file {
    gwqvx_file() = default;
    gwqvx_file(const gwqvx_file&) = delete;
    gwqvx_file& operator=(const gwqvx_file&) = delete;
    ~gwqvx_file() {
        if (closeStream) {
            closeStream(stream.user);
        }
    }

    std::string path;              // a file on disk, unless `data` or `hasStream` is set
    const uint8_t* data = nullptr; // the caller's bytes
    size_t size = 0;
    bool hasStream = false; // the caller's callbacks
    SStreamCallbacks stream;
    void (*closeStream)(void* user) = nullptr; // called once, as the file goes
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    EDecodePath decodePath = DefaultDecodePath(); // every decode of the file takes it
    SFileDescription description{};
    bool hasComposite = false;      // the composite bank lists a full composite
    bool hasThumbnail = false;      // it lists a thumbnail, or version 3's thumbnail block
    uint8_t storedImages = 0;       // what the records' read found listed in the bank
    HGLOBAL exif = 0;               // the parsed tree
    std::vector<uint8_t> exifBytes; // the EXIF field that gave it, as stored
    bool exifRead = false;
    std::vector<SLayerInfo> layers; // records only; their handles are gone
    std::vector<uint8_t> palette;
    bool layersRead = false;
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
};

void SetFileDecodePath(gwqvx_file& file, EDecodePath path) {
    file.decodePath = path;
}

namespace {

constexpr uint32_t kBankBlock = 16;
constexpr uint32_t kV3ThumbnailBlock = 9;

// One read's file object on the source, not yet open, seen through a
// watcher that tells where the read got to. File() is null when no file
// object can be made (the reader then refuses the read).
class CSourceRead {
public:
    explicit CSourceRead(const gwqvx_file& file) {
        try {
            if (file.hasStream) {
                m_source = std::make_unique<CKFileStream>(file.stream);
            } else if (file.data) {
                m_source = std::make_unique<CKFileMemory>(file.data, file.size);
            } else {
                m_source = std::make_unique<CKFileDisk>(file.path.c_str(), file.decodePath);
            }
            m_watched = std::make_unique<CKFileWatched>(*m_source);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            m_source.reset();
        }
    }

    vcKFile* File() const { return m_source ? m_watched.get() : nullptr; }
    const CKFileWatched* Watched() const { return m_source ? m_watched.get() : nullptr; }

private:
    std::unique_ptr<vcKFile> m_source;
    std::unique_ptr<CKFileWatched> m_watched;
};

SDecodeSettings SettingsOf(const gwqvx_file& file, EDecodeMode mode, bool exifWanted = false) {
    SDecodeSettings settings;
    settings.mode = mode;
    settings.exifWanted = exifWanted;
    settings.decoder = file.options.decoder;
    settings.threads = file.options.max_threads;
    settings.decodePath = file.decodePath;
    if (file.options.progress) {
        const gwqvx_progress_fn progress = file.options.progress;
        void* user = file.options.progress_user;
        settings.progress = [progress, user](uint32_t current, uint32_t total) {
            return progress(user, current, total) == 0;
        };
    }
    return settings;
}

// A read that failed with `status` failed because of the file's data (not
// the caller's arguments, the system, the memory or a cancellation).
bool FileCaused(gwqvx_status status) {
    switch (status) {
    case GWQVX_ERR_BAD_PARAMETER: // a value the library does not support
    case GWQVX_ERR_READ:
    case GWQVX_ERR_BAD_FILE:
    case GWQVX_ERR_DECLINED:
    case GWQVX_ERR_NOT_SUPPORTED:
    case GWQVX_ERR_LIMIT:
    case GWQVX_ERR_ENCODED:
        return true;
    default:
        return false;
    }
}

// A failure of `status` with no place in the file.
gwqvx_failure FailureOf(gwqvx_status status) {
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    failure.code = status;
    failure.block = -1;
    failure.block_offset = -1;
    failure.offset = -1;
    return failure;
}

gwqvx_status Status(KelvorErrorCode code) {
    return static_cast<gwqvx_status>(code);
}

// Records the outcome of a call: where reading stopped when it failed.
gwqvx_status Note(gwqvx_file& file, gwqvx_status status, const CKFileWatched* watched) {
    file.failure = FailureOf(status);
    file.failure.from_file = watched && FileCaused(status) ? 1 : 0;
    if (status != GWQVX_OK && watched) {
        file.failure.block = watched->BlockId();
        file.failure.block_offset = watched->BlockOffset();
        file.failure.offset = watched->Position();
    }
    return status;
}

// One decode request of `settings` over `read`.
SDecodeResult Decode(const CSourceRead& read, const SDecodeSettings& settings) {
    if (!read.File()) {
        SDecodeResult result;
        result.error = ERR_BAD_PARAMETER;
        return result;
    }
    return DecodeQvxFile(*read.File(), settings);
}

template <typename Body> gwqvx_status Guarded(Body body) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return GWQVX_ERR_OUT_OF_MEMORY;
    } catch (...) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
}

// A failure that a limit of the caller caused, in `file`'s record.
gwqvx_status NoteLimit(gwqvx_failure& failure) {
    failure.code = GWQVX_ERR_LIMIT;
    failure.from_file = 1;
    return GWQVX_ERR_LIMIT;
}

// Runs `body`, a call on `file`, under the limits of the file's options:
// a call that failed because a limit refused a bitmap or block answers
// GWQVX_ERR_LIMIT.
template <typename Body> gwqvx_status Limited(gwqvx_file& file, Body body) {
    const CDecodeLimitScope scope(LimitsOf(file.options));
    const gwqvx_status status = body();
    if (status != GWQVX_OK && status != GWQVX_ERR_LIMIT && scope.Exceeded()) {
        return NoteLimit(file.failure);
    }
    return status;
}

// Guarded and Limited: a call on `file` that reads it.
template <typename Body> gwqvx_status GuardedOn(gwqvx_file& file, Body body) {
    return Limited(file, [&] { return Guarded(body); });
}

// The description and the layers' records (their channel data passed over
// by its stored lengths, no composite read), one read of `read`'s file.
KelvorErrorCode ReadRecords(gwqvx_file& file, const CSourceRead& read) {
    CLayerConduit conduit;
    SDecodeSettings settings = SettingsOf(file, EDecodeMode::kFileInfo);
    settings.layerReading = kReadLayerRecords;
    const KelvorErrorCode code =
        ReadIntoConduit(conduit, read.File(), settings, &file.storedImages);
    if (code == ERR_NONE) {
        file.description = conduit.Description();
        file.layers = conduit.Layers();
        file.palette = conduit.Palette();
        file.layersRead = true;
    }
    return code;
}

// Opening reads the description with the layers' records. A file whose
// layer bank cannot be read that way may still be described, as the
// file-information export does it: the bank is then passed over by its
// length, and the layers' own failure is answered when they are asked for.
gwqvx_status Open(gwqvx_file* opened, const gwqvx_options* options, gwqvx_file** out,
                  gwqvx_failure* failure) {
    std::unique_ptr<gwqvx_file> file(opened);
    if (options) {
        file->options = Received(*options);
    }
    std::optional<CSourceRead> read(std::in_place, *file);
    gwqvx_status status = Status(read->File() ? ReadRecords(*file, *read) : ERR_BAD_PARAMETER);
    const bool recordsRead = status == GWQVX_OK;
    if (status != GWQVX_OK && status != GWQVX_ERR_BAD_PARAMETER && status != GWQVX_ERR_OPEN_READ &&
        status != GWQVX_ERR_CANCELLED) {
        read.emplace(*file);
        SDecodeResult result = Decode(*read, SettingsOf(*file, EDecodeMode::kFileInfo));
        status = Status(result.error);
        if (status == GWQVX_OK) {
            file->description = result.description;
        }
        ReleaseDecodeResult(result);
    }
    status = Note(*file, status, read->Watched());
    if (failure) {
        Deliver(failure, file->failure);
    }
    if (status != GWQVX_OK) {
        return status;
    }
    // The bank's attribute sub-blocks say which images it holds; a file
    // described without its records is taken to hold both when it has one.
    const bool bank = read->Watched()->SawBlock(kBankBlock, false);
    const bool v3Thumbnail = read->Watched()->SawBlock(kV3ThumbnailBlock, true);
    file->hasComposite = recordsRead ? (file->storedImages & kBankListsComposite) != 0 : bank;
    file->hasThumbnail =
        (recordsRead ? (file->storedImages & kBankListsThumbnail) != 0 : bank) || v3Thumbnail;
    *out = file.release();
    return GWQVX_OK;
}

// Opens as Open does under the limits of `options`: a picture beyond them,
// or a read that a limit stopped, fails with GWQVX_ERR_LIMIT.
gwqvx_status OpenWithin(gwqvx_file* opened, const gwqvx_options* options, gwqvx_file** out,
                        gwqvx_failure* failure) {
    gwqvx_options limits = GWQVX_OPTIONS_INIT;
    if (options) {
        limits = Received(*options);
    }
    const CDecodeLimitScope scope(LimitsOf(limits));
    gwqvx_status status = Open(opened, options, out, failure);
    if (status == GWQVX_OK) {
        const SImageAttributes& attributes = (*out)->description.attributes;
        if (PictureWithin(limits, attributes.width, attributes.height)) {
            return GWQVX_OK;
        }
        gwqvx_failure refused = FailureOf(GWQVX_OK);
        status = NoteLimit(refused);
        if (failure) {
            Deliver(failure, refused);
        }
        gwqvx_close(*out);
        *out = nullptr;
    } else if (scope.Exceeded()) {
        status = GWQVX_ERR_LIMIT;
        if (failure) {
            failure->code = GWQVX_ERR_LIMIT;
            if (Covers(*failure, offsetof(gwqvx_failure, from_file), 1)) {
                failure->from_file = 1;
            }
        }
    }
    return status;
}

void CopyText(char* out, size_t room, const char* text, size_t size) {
    const size_t length = strnlen(text, size);
    const size_t kept = length < room - 1 ? length : room - 1;
    std::memcpy(out, text, kept);
    out[kept] = '\0';
}

uint32_t CompressionOf(uint32_t formatCode) {
    switch (formatCode) {
    case 1:
        return GWQVX_COMPRESSION_NONE;
    case 7:
        return GWQVX_COMPRESSION_RUN_LENGTH;
    case 8:
        return GWQVX_COMPRESSION_DEFLATE;
    default:
        return formatCode;
    }
}

// The layers' records and the palette, read once.
gwqvx_status ReadLayers(gwqvx_file& file) {
    if (file.layersRead) {
        return GWQVX_OK;
    }
    const CSourceRead read(file);
    return Note(file, Status(read.File() ? ReadRecords(file, read) : ERR_BAD_PARAMETER),
                read.Watched());
}

bool IsRaster(uint32_t type) {
    return type == kLayerRaster0 || type == kLayerRaster1 || type == kLayerRaster2;
}

// The file's palette stands for the colours of an indexed image's layers
// (whose bitmaps carry no colours of their own); greyscale and 24-bit layers
// keep the bitmap's own table.
SColourTable LayerColours(const gwqvx_file& file, const std::vector<uint8_t>& palette) {
    SColourTable table;
    const SImageAttributes& attributes = file.description.attributes;
    if (!attributes.greyscale && attributes.bitDepth2 > 1 && attributes.bitDepth2 <= 8 &&
        !palette.empty()) {
        table.entries = palette.data();
        table.count = uint32_t(palette.size() / 4);
    }
    return table;
}

// Reads the bitmaps of layer `index` into `conduit`; its record in `*layer`.
// Only raster layers have pixels; any layer may have a mask.
gwqvx_status ReadLayer(gwqvx_file& file, uint32_t index, bool pixels, CLayerConduit& conduit,
                       SLayerInfo* layer) {
    gwqvx_status status = ReadLayers(file);
    if (status != GWQVX_OK) {
        return status;
    }
    if (index >= file.layers.size()) {
        return Note(file, GWQVX_ERR_BAD_PARAMETER, nullptr);
    }
    *layer = file.layers[index];
    if (pixels && !IsRaster(layer->type)) {
        return Note(file, GWQVX_ERR_NOT_RASTER, nullptr);
    }
    // Only this layer's channels are decoded.
    const CSourceRead read(file);
    SDecodeSettings settings = SettingsOf(file, EDecodeMode::kFileInfo);
    settings.layerReading = kReadLayerRecords;
    settings.pixelLayer = index + 1;
    const KelvorErrorCode code = ReadIntoConduit(conduit, read.File(), settings);
    return Note(file, Status(code), read.Watched());
}

EDecodeMode ModeOf(gwqvx_item item) {
    switch (item) {
    case GWQVX_ITEM_THUMBNAIL:
        return EDecodeMode::kThumbnail;
    case GWQVX_ITEM_FRAME:
        return EDecodeMode::kFrame;
    default:
        return EDecodeMode::kImage;
    }
}

bool IsItem(gwqvx_item item) {
    return item == GWQVX_ITEM_PICTURE || item == GWQVX_ITEM_THUMBNAIL || item == GWQVX_ITEM_FRAME;
}

// Runs the request for `item`; its main bitmap in `*bitmap` (the caller's),
// the frame's transparency plane in `*transparency` and its alpha channel in
// `*alpha`. With `coverage` given, a picture that the read would mix with
// white may come out as painted, with the plane to mix it through in
// `*coverage` (on the fast decode path only).
gwqvx_status DecodeItem(gwqvx_file& file, gwqvx_item item, HGLOBAL* bitmap, HGLOBAL* transparency,
                        HGLOBAL* alpha, SRect* frameRect, std::vector<uint8_t>* palette = nullptr,
                        HGLOBAL* coverage = nullptr) {
    const CSourceRead read(file);
    SDecodeSettings settings = SettingsOf(file, ModeOf(item));
    settings.paletteWanted = palette != nullptr;
    settings.coverageWanted =
        coverage && item == GWQVX_ITEM_PICTURE && settings.decodePath == EDecodePath::kFast;
    CStreamDecoder streams(file.options);
    settings.decoder = &streams;
    SDecodeResult result = Decode(read, settings);
    if (result.error == ERR_NONE) {
        if (item == GWQVX_ITEM_THUMBNAIL) {
            std::swap(*bitmap, result.thumbnail);
        } else {
            std::swap(*bitmap, result.image);
        }
        std::swap(*transparency, result.transparency);
        std::swap(*alpha, result.alpha);
        if (coverage) {
            std::swap(*coverage, result.coverage);
        }
        *frameRect = result.frameRect;
        if (palette) {
            palette->swap(result.palette);
        }
    }
    ReleaseDecodeResult(result);
    // A composite or thumbnail stored encoded that no decoder knew: the
    // reader's ERR_BAD_FILE says the file is damaged, which it is not.
    if (result.error == ERR_BAD_FILE && streams.MetNoDecoder()) {
        return Note(file, GWQVX_ERR_ENCODED, read.Watched());
    }
    if (result.error != ERR_NONE) {
        return Note(file, Status(result.error), read.Watched());
    }
    if (DecodeLimitExceeded()) {
        // Something the read could do without was refused: the answer would
        // not be the file's whole item.
        for (HGLOBAL* handle : {bitmap, transparency, alpha, coverage}) {
            if (handle) {
                ReleaseBlock(*handle);
            }
        }
        return Note(file, GWQVX_ERR_LIMIT, read.Watched());
    }
    return Note(file, *bitmap ? GWQVX_OK : GWQVX_ERR_ABSENT, nullptr);
}

// The EXIF tree and the bytes of the field it came from, read once, the
// way opening read the file: with the layers' records when it could, else
// as the file-information export reads it. Answers the read's code; the
// tree comes in `*tree`, the caller's.
KelvorErrorCode ReadExifTree(gwqvx_file& file, const CSourceRead& read, std::vector<uint8_t>* bytes,
                             HGLOBAL* tree) {
    if (!read.File()) {
        return ERR_BAD_PARAMETER;
    }
    const CExifFieldCapture capture(bytes);
    if (file.layersRead) {
        CLayerConduit conduit(CLayerConduit::kNoLayer, true);
        SDecodeSettings settings = SettingsOf(file, EDecodeMode::kFileInfo);
        settings.layerReading = kReadLayerRecords;
        const KelvorErrorCode code = ReadIntoConduit(conduit, read.File(), settings);
        *tree = conduit.TakeExif();
        return code;
    }
    SDecodeResult result = Decode(read, SettingsOf(file, EDecodeMode::kFileInfo, true));
    std::swap(*tree, result.description.exif);
    ReleaseDecodeResult(result);
    return result.error;
}

gwqvx_status ReadExif(gwqvx_file& file) {
    if (!file.exifRead) {
        const CSourceRead read(file);
        std::vector<uint8_t> bytes;
        HGLOBAL tree = 0;
        const uint64_t shortages = MemoryShortages();
        KelvorErrorCode code = ReadExifTree(file, read, &bytes, &tree);
        if (code == ERR_NONE && MemoryShortages() != shortages) {
            // The parser leaves out what it could not allocate: the tree
            // may be missing or partial. Nothing is kept, and the next call
            // reads it again.
            code = ERR_OUT_OF_MEMORY;
        }
        if (code != ERR_NONE) {
            ReleaseExif(&tree);
            return Note(file, Status(code), read.Watched());
        }
        file.exif = tree;
        file.exifBytes = std::move(bytes);
        file.exifRead = true;
    }
    return Note(file, GWQVX_OK, nullptr);
}

// Runs `body` on an image of the library's full layout and hands it to the
// caller's `image` as far as its size covers.
template <typename Body>
gwqvx_status DeliveredImage(gwqvx_file& file, gwqvx_image* image, Body body) {
    gwqvx_image full = GWQVX_IMAGE_INIT;
    const gwqvx_status status = GuardedOn(file, [&] { return body(&full); });
    full.size = sizeof full;
    Deliver(image, full);
    return status;
}

// Checks the caller's failure record before a call opens a file: NULL, or
// a size the library takes, which then holds a failure of the arguments.
bool FailureArgumentValid(gwqvx_failure* failure) {
    if (!failure) {
        return true;
    }
    if (!SizeValid(failure)) {
        return false;
    }
    Deliver(failure, FailureOf(GWQVX_ERR_BAD_PARAMETER));
    return true;
}

// gwqvx_decode into new pixels, or into `target`'s.
gwqvx_status DecodeImage(gwqvx_file* file, gwqvx_item item, gwqvx_format format,
                         const SPixelTarget* target, gwqvx_image* image) {
    if (!SizeValid(image)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    Clear(image);
    if (!file || !IsItem(item) || (format != GWQVX_FORMAT_RGB8 && format != GWQVX_FORMAT_RGBA8)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return DeliveredImage(*file, image, [&](gwqvx_image* image) {
        HGLOBAL bitmap = 0;
        HGLOBAL transparency = 0;
        HGLOBAL alpha = 0;
        HGLOBAL coverage = 0;
        SRect rect{};
        std::vector<uint8_t> palette;
        gwqvx_status status =
            DecodeItem(*file, item, &bitmap, &transparency, &alpha, &rect, &palette, &coverage);
        ReleaseBlock(alpha);
        if (status == GWQVX_OK) {
            // The frame is a layer's bitmap: an indexed one takes the file's colours.
            const SColourTable colours =
                item == GWQVX_ITEM_FRAME ? LayerColours(*file, palette) : SColourTable{};
            status = Note(*file,
                          Status(ConvertDib(bitmap, transparency, coverage, &colours, format,
                                            rect.left, rect.top, target, image, file->decodePath, true)),
                          nullptr);
        }
        ReleaseBlock(bitmap);
        ReleaseBlock(transparency);
        ReleaseBlock(coverage);
        return status;
    });
}

// The record's fields of the interface's 1.0 layer: the mask's outside,
// the blend ranges and the adjustment's kind.
void FillLayerBlending(const SLayerInfo& info, gwqvx_layer* layer) {
    layer->mask_outside_visible = info.maskOutsideVisible;
    layer->blend_range_count = info.blendRangeCount;
    static_assert(sizeof layer->blend_ranges == sizeof info.blendRanges, "five pairs of ranges");
    std::memcpy(layer->blend_ranges, info.blendRanges, sizeof layer->blend_ranges);
    layer->adjustment_type = info.type == kLayerAdjustment ? info.adjustmentType : 0;
}

// The description kept on opening as the interface's info record.
void FillInfo(const gwqvx_file& file, gwqvx_info* info) {
    const SFileDescription& d = file.description;
    const SImageAttributes& a = d.attributes;
    info->width = a.width;
    info->height = a.height;
    info->depth = a.bitDepth2;
    info->x_resolution = a.resolution;
    info->y_resolution = a.resolution;
    info->resolution_unit = a.resolutionUnit;
    info->compression = CompressionOf(d.formatInfo.compression);
    info->colour_model = a.greyscale         ? GWQVX_COLOUR_GREY
                         : a.bitDepth2 >= 24 ? GWQVX_COLOUR_RGB
                                             : GWQVX_COLOUR_INDEXED;
    info->layer_count = a.layerCount;
    info->format_version = d.formatInfo.majorVersion;
    info->stores_composite = file.hasComposite ? 1 : 0;
    info->stores_thumbnail = file.hasThumbnail ? 1 : 0;
    info->exif_present = d.extendedInfo.exifPresent ? 1 : 0;
    const SCreatorInfo& c = d.creatorInfo;
    size_t stored = 0;
    const char* text = nullptr;
#define CREATOR_TEXT(key, field, label)                                                            \
    text = CreatorText(c, key, &stored);                                                           \
    CopyText(info->field, sizeof info->field, text, stored);
#define CREATOR_NUMBER(key, field) info->field = CreatorNumber(c, key);
    GWQVX_CREATOR_KEYS(CREATOR_TEXT, CREATOR_NUMBER)
#undef CREATOR_TEXT
#undef CREATOR_NUMBER
}

} // namespace

extern "C" {

GWQVX_API uint32_t gwqvx_version(void) {
    return GWQVX_VERSION;
}

GWQVX_API gwqvx_status gwqvx_open_path(const char* path, const gwqvx_options* options,
                                       gwqvx_file** file, gwqvx_failure* failure) {
    if (!FailureArgumentValid(failure) || !file || (options && !SizeValid(options))) {
        if (file) {
            *file = nullptr;
        }
        return GWQVX_ERR_BAD_PARAMETER;
    }
    *file = nullptr;
    if (!path || !*path) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return Guarded([&] {
        std::unique_ptr<gwqvx_file> opened(new gwqvx_file);
        opened->path = path;
        return OpenWithin(opened.release(), options, file, failure);
    });
}

GWQVX_API gwqvx_status gwqvx_open_memory(const void* data, size_t size,
                                         const gwqvx_options* options, gwqvx_file** file,
                                         gwqvx_failure* failure) {
    if (!FailureArgumentValid(failure) || !file || (options && !SizeValid(options))) {
        if (file) {
            *file = nullptr;
        }
        return GWQVX_ERR_BAD_PARAMETER;
    }
    *file = nullptr;
    if (!data) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return Guarded([&] {
        std::unique_ptr<gwqvx_file> opened(new gwqvx_file);
        opened->data = static_cast<const uint8_t*>(data);
        opened->size = size;
        return OpenWithin(opened.release(), options, file, failure);
    });
}

GWQVX_API gwqvx_status gwqvx_open_stream(const gwqvx_stream* stream, const gwqvx_options* options,
                                         gwqvx_file** file, gwqvx_failure* failure) {
    if (file) {
        *file = nullptr;
    }
    if (!SizeValid(stream)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    const gwqvx_stream source = Received(*stream);
    if (!FailureArgumentValid(failure) || !file || !source.read || !source.seek || !source.length ||
        (options && !SizeValid(options))) {
        if (source.close) {
            source.close(source.user);
        }
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return Guarded([&] {
        std::unique_ptr<gwqvx_file> opened;
        try {
            opened.reset(new gwqvx_file);
        } catch (...) {
            if (source.close) {
                source.close(source.user);
            }
            throw;
        }
        opened->hasStream = true;
        opened->stream.user = source.user;
        opened->stream.read = source.read;
        opened->stream.seek = source.seek;
        opened->stream.length = source.length;
        opened->closeStream = source.close;
        return OpenWithin(opened.release(), options, file, failure);
    });
}

GWQVX_API gwqvx_status gwqvx_set_progress(gwqvx_file* file, gwqvx_progress_fn progress,
                                          void* user) {
    if (!file) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    file->options.progress = progress;
    file->options.progress_user = user;
    return GWQVX_OK;
}

GWQVX_API void gwqvx_close(gwqvx_file* file) {
    if (!file) {
        return;
    }
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ReleaseExif(&file->exif);
    delete file;
}

GWQVX_API gwqvx_status gwqvx_last_failure(const gwqvx_file* file, gwqvx_failure* failure) {
    if (!file || !SizeValid(failure)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    Deliver(failure, file->failure);
    return GWQVX_OK;
}

GWQVX_API gwqvx_status gwqvx_get_info(const gwqvx_file* file, gwqvx_info* info) {
    if (!file || !SizeValid(info)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    gwqvx_info full;
    std::memset(&full, 0, sizeof full);
    full.size = sizeof full;
    FillInfo(*file, &full);
    // The size of the canvas a decode makes: a declared side keeps its low
    // 16 bits there, so a file that declares 10^9 pixels is described as
    // the 51,712 it decodes to, never as a size no decode gives.
    full.width = int32_t(DibSide(file->description.attributes.width));
    full.height = int32_t(DibSide(file->description.attributes.height));
    Deliver(info, full);
    return GWQVX_OK;
}

GWQVX_API gwqvx_status gwqvx_get_exif(gwqvx_file* file, HGLOBAL* exif) {
    if (!file || !exif) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    *exif = 0;
    return GuardedOn(*file, [&] {
        const gwqvx_status status = ReadExif(*file);
        *exif = file->exif;
        return status;
    });
}

GWQVX_API gwqvx_status gwqvx_get_exif_bytes(gwqvx_file* file, const uint8_t** data, size_t* size) {
    if (data) {
        *data = nullptr;
    }
    if (size) {
        *size = 0;
    }
    if (!file || !data || !size) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return GuardedOn(*file, [&] {
        const gwqvx_status status = ReadExif(*file);
        if (!file->exifBytes.empty()) {
            *data = file->exifBytes.data();
            *size = file->exifBytes.size();
        }
        return status;
    });
}

GWQVX_API gwqvx_status gwqvx_decode(gwqvx_file* file, gwqvx_item item, gwqvx_format format,
                                    gwqvx_image* image) {
    return DecodeImage(file, item, format, nullptr, image);
}

GWQVX_API gwqvx_status gwqvx_decode_into(gwqvx_file* file, gwqvx_item item, gwqvx_format format,
                                         void* pixels, size_t stride, size_t size,
                                         gwqvx_image* image) {
    SPixelTarget target;
    target.pixels = static_cast<uint8_t*>(pixels);
    target.stride = stride;
    target.size = size;
    return DecodeImage(file, item, format, &target, image);
}

GWQVX_API void gwqvx_image_free(gwqvx_image* image) {
    if (SizeValid(image)) {
        FreePixels(image->pixels);
        Clear(image);
    }
}

GWQVX_API gwqvx_status gwqvx_decode_dib(gwqvx_file* file, gwqvx_item item, HGLOBAL* dib,
                                        HGLOBAL* transparency, HGLOBAL* alpha) {
    for (HGLOBAL* out : {dib, transparency, alpha}) {
        if (out) {
            *out = 0;
        }
    }
    if (!file || !dib || !IsItem(item)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return GuardedOn(*file, [&] {
        HGLOBAL plane = 0;
        HGLOBAL channel = 0;
        SRect rect{};
        const gwqvx_status status = DecodeItem(*file, item, dib, &plane, &channel, &rect);
        if (transparency) {
            std::swap(*transparency, plane);
        }
        if (alpha) {
            std::swap(*alpha, channel);
        }
        ReleaseBlock(plane);
        ReleaseBlock(channel);
        return status;
    });
}

GWQVX_API HGLOBAL gwqvx_dib_new(uint32_t width, uint32_t height, uint32_t bit_count, int grey) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HGLOBAL dib = 0;
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
        CreateDIB(&dib, width, height, bit_count, grey ? 1 : 0, 0, 0, 0, nullptr) != ERR_NONE) {
        return 0;
    }
    return dib;
}

GWQVX_API gwqvx_status gwqvx_dib_set_resolution(HGLOBAL dib, uint32_t unit, double resolution) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Status(SetDIBResolution(dib, unit, resolution));
}

GWQVX_API gwqvx_status gwqvx_get_layer(gwqvx_file* file, uint32_t index, gwqvx_layer* layer) {
    if (!SizeValid(layer)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    Clear(layer);
    if (!file) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    gwqvx_layer full = GWQVX_LAYER_INIT;
    const gwqvx_status answer = GuardedOn(*file, [&] {
        const gwqvx_status status = ReadLayers(*file);
        if (status != GWQVX_OK) {
            return status;
        }
        if (index >= file->layers.size()) {
            return Note(*file, GWQVX_ERR_BAD_PARAMETER, nullptr);
        }
        gwqvx_layer* layer = &full;
        const SLayerInfo& info = file->layers[index];
        CopyText(layer->name, sizeof layer->name, info.name, sizeof info.name);
        layer->type = info.type;
        layer->kind = info.type == kLayerVector       ? GWQVX_LAYER_VECTOR
                      : info.type == kLayerAdjustment ? GWQVX_LAYER_ADJUSTMENT
                                                      : GWQVX_LAYER_RASTER;
        layer->blend_mode = info.blendMode;
        layer->opacity = info.opacity;
        layer->visible = (info.flags & kLayerShown) ? 1 : 0;
        layer->transparency_protected = info.transparencyProtected;
        layer->link_group = info.linkGroup;
        layer->has_transparency = (info.storedBitmaps & kStoredTransparency) ? 1 : 0;
        layer->has_mask = (info.storedBitmaps & kStoredMask) ? 1 : 0;
        layer->mask_disabled = info.maskDisabled;
        layer->mask_linked = info.maskLinked;
        const SRect imageRect = info.imageRect;
        const SRect maskRect = info.maskRect;
        layer->image_rect = {imageRect.left, imageRect.top, imageRect.right, imageRect.bottom};
        layer->mask_rect = {maskRect.left, maskRect.top, maskRect.right, maskRect.bottom};
        FillLayerBlending(info, layer);
        return Note(*file, GWQVX_OK, nullptr);
    });
    if (answer == GWQVX_OK) {
        Deliver(layer, full);
    }
    return answer;
}

GWQVX_API gwqvx_status gwqvx_decode_layer(gwqvx_file* file, uint32_t index, gwqvx_format format,
                                          gwqvx_image* image) {
    if (!SizeValid(image)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    Clear(image);
    if (!file || (format != GWQVX_FORMAT_RGB8 && format != GWQVX_FORMAT_RGBA8)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return DeliveredImage(*file, image, [&](gwqvx_image* image) {
        CLayerConduit conduit(index);
        SLayerInfo layer;
        gwqvx_status status = ReadLayer(*file, index, true, conduit, &layer);
        if (status != GWQVX_OK) {
            return status;
        }
        const HGLOBAL bitmap = conduit.TakeLayerImage();
        const HGLOBAL transparency = conduit.TakeLayerTransparency();
        if (!bitmap) {
            status = GWQVX_ERR_ABSENT;
        } else {
            const SColourTable colours = LayerColours(*file, file->palette);
            const SRect rect = layer.imageRect;
            status = Status(ConvertDib(bitmap, transparency, 0, &colours, format, rect.left,
                                       rect.top, nullptr, image, file->decodePath, true));
        }
        ReleaseBlock(bitmap);
        ReleaseBlock(transparency);
        return Note(*file, status, nullptr);
    });
}

GWQVX_API gwqvx_status gwqvx_decode_layer_mask(gwqvx_file* file, uint32_t index,
                                               gwqvx_image* mask) {
    if (!SizeValid(mask)) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    Clear(mask);
    if (!file) {
        return GWQVX_ERR_BAD_PARAMETER;
    }
    return DeliveredImage(*file, mask, [&](gwqvx_image* mask) {
        CLayerConduit conduit(index);
        SLayerInfo layer;
        gwqvx_status status = ReadLayer(*file, index, false, conduit, &layer);
        if (status != GWQVX_OK) {
            return status;
        }
        const HGLOBAL plane = conduit.TakeLayerMask();
        if (!plane) {
            status = GWQVX_ERR_ABSENT;
        } else {
            const SRect rect = layer.maskRect;
            status = Status(ConvertDib(plane, 0, 0, nullptr, GWQVX_FORMAT_GREY8, rect.left,
                                       rect.top, nullptr, mask, file->decodePath, true));
        }
        ReleaseBlock(plane);
        return Note(*file, status, nullptr);
    });
}

} // extern "C"
