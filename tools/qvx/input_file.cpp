#include "tools/qvx/input_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/qvx/file_report.h"

namespace {

// The library reads at most this many characters of a path.
constexpr size_t kMaxPath = 512;
// A QVX file states its sizes in 32 bits.
constexpr uint64_t kMaxInput = 0xFFFFFFFFu;

int DrawProgress(void* user, uint32_t current, uint32_t total) {
    static_cast<CProgressBar*>(user)->Update(current, total);
    return 0;
}

// Decodes what the mode asks for; the code of a failure, else GWQVX_OK
// (also when the file holds no such item).
int DecodeItems(const SInputOptions& options, CDecodedFile* file) {
    int status = GWQVX_OK;
    switch (options.mode) {
    case EInputMode::kInfo:
        break;
    case EInputMode::kExif:
        status = gwqvx_get_exif(file->file, &file->exif);
        break;
    case EInputMode::kImage:
        status = gwqvx_decode_dib(file->file, GWQVX_ITEM_PICTURE, &file->image, nullptr, nullptr);
        break;
    case EInputMode::kFrame:
        status = gwqvx_decode_dib(file->file, GWQVX_ITEM_FRAME, &file->image, &file->transparency,
                                  &file->alpha);
        break;
    case EInputMode::kThumbnail:
        status =
            gwqvx_decode_dib(file->file, GWQVX_ITEM_THUMBNAIL, &file->thumbnail, nullptr, nullptr);
        break;
    }
    if (status == GWQVX_OK && options.exifBytes && file->info.exif_present) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        status = gwqvx_get_exif_bytes(file->file, &data, &size);
        if (status == GWQVX_OK && data) {
            file->exifBytes.assign(data, data + size);
        }
    }
    return status == GWQVX_ERR_ABSENT ? GWQVX_OK : status;
}

// Standard input, whole, to its end.
bool ReadStandardInput(std::vector<uint8_t>* bytes, SToolFailure* failure) {
    char buffer[65536];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        if (bytes->size() + uint64_t(std::cin.gcount()) > kMaxInput) {
            *failure = {"more than 4 GiB on standard input", GWQVX_ERR_BAD_FILE};
            return false;
        }
        bytes->insert(bytes->end(), buffer, buffer + std::cin.gcount());
    }
    if (std::cin.bad()) {
        *failure = {"cannot read standard input", GWQVX_ERR_READ};
        return false;
    }
    std::cin.clear();
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The first bytes of every QVX file.
constexpr char kSignature[] = "Marquelleworks Image File\n\x1a";

// Whether the file's first bytes (`size` of them, fewer than the header's
// when the file is that short) could begin a QVX file.
bool StartsLikeQvx(const uint8_t* start, size_t size) {
    const size_t compared = std::min(size, sizeof kSignature - 1);
    return std::memcmp(start, kSignature, compared) == 0;
}

// The first bytes of the file read, at most `count`: standard input's, or
// those of the file at `path`.
std::vector<uint8_t> FileStart(const std::string& path, const CDecodedFile& file, size_t count) {
    if (path == kStandardStream) {
        return std::vector<uint8_t>(file.bytes.begin(),
                                    file.bytes.begin() + std::min(file.bytes.size(), count));
    }
    std::vector<uint8_t> bytes(count);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
        return {};
    }
    bytes.resize(std::fread(bytes.data(), 1, count, stream));
    std::fclose(stream);
    return bytes;
}

uint64_t FileBytes(const std::string& path, const CDecodedFile& file) {
    if (path == kStandardStream) {
        return file.bytes.size();
    }
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? uint64_t(status.st_size) : 0;
}

// Whether a sound file like this one could need more memory than the
// machine has. The library makes no bitmap larger than 16 bytes a pixel of
// the canvas (1 MiB at least) unless the file's data can fill it, and no
// data decodes to more than 1032 times its bytes; a decode holds a few
// such bitmaps at once. When all that fits easily, "out of memory" is the
// library refusing a bitmap that the file names but cannot fill: the file
// is damaged. The library itself answers "damaged" when even the rows a
// layer places cannot be in the file; a layer far larger than the canvas
// whose few stored rows are there is still refused as out of memory, as
// the exports refuse it, and is told here.
bool CouldRunOutOfMemory(const std::string& path, const CDecodedFile& file) {
    const uint64_t width = uint64_t(std::max(file.info.width, 0));
    const uint64_t height = uint64_t(std::max(file.info.height, 0));
    const uint64_t pixels = width * height; // below 2^62
    const uint64_t canvas =
        std::max<uint64_t>(uint64_t(1) << 20, std::min(pixels, UINT64_MAX / 16) * 16);
    const uint64_t data = FileBytes(path, file) * 1032;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return true;
    }
    const uint64_t memory = uint64_t(pages) * uint64_t(pageSize);
    return std::max(canvas, data) >= memory / 8;
}

// Whether a bitmap of `width` x `height` exceeds `pixels` (0: no limit).
bool BeyondPixels(uint64_t pixels, int64_t width, int64_t height) {
    const uint64_t across = uint64_t(width < 0 ? -width : width);
    const uint64_t down = uint64_t(height < 0 ? -height : height);
    return pixels != 0 && across * down > pixels; // each below 2^32
}

// Whether the canvas or a layer of the open `file` exceeds `pixels`.
bool ListsMorePixels(gwqvx_file* file, uint64_t pixels) {
    gwqvx_info info = GWQVX_INFO_INIT;
    if (gwqvx_get_info(file, &info) == GWQVX_OK && BeyondPixels(pixels, info.width, info.height)) {
        return true;
    }
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    for (uint32_t index = 0; gwqvx_get_layer(file, index, &layer) == GWQVX_OK; ++index) {
        if (BeyondPixels(pixels, int64_t(layer.image_rect.right) - layer.image_rect.left,
                         int64_t(layer.image_rect.bottom) - layer.image_rect.top)) {
            return true;
        }
    }
    return false;
}

std::string HintFor(bool pixels) {
    return std::string(pixels ? kLimitPixelsOption : kLimitMemoryOption) + " raises it";
}

// Which limit refused the file at `path` that could not be opened: the
// pixels when it opens under the memory limit alone (its canvas or a stored
// item was refused), else the memory. The second open, as the first, is
// held to the memory limit.
std::string OpenLimitHint(const std::string& path, const CDecodedFile& file) {
    const SReadLimits& limits = file.limits;
    if (limits.memory == 0 || limits.pixels == 0) {
        return HintFor(limits.memory == 0);
    }
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    options.max_memory = limits.memory;
    gwqvx_file* opened = nullptr;
    const int status =
        path == kStandardStream
            ? gwqvx_open_memory(file.bytes.data(), file.bytes.size(), &options, &opened, nullptr)
            : gwqvx_open_path(path.c_str(), &options, &opened, nullptr);
    gwqvx_close(opened);
    return HintFor(status != GWQVX_ERR_LIMIT);
}

} // namespace

SToolFailure ExplainFailure(const std::string& path, const CDecodedFile& file, int status,
                            const gwqvx_failure& failure) {
    if (status == GWQVX_ERR_OUT_OF_MEMORY && file.file && !CouldRunOutOfMemory(path, file)) {
        return {ErrorReason(GWQVX_ERR_READ), GWQVX_ERR_READ};
    }
    if (status == GWQVX_ERR_LIMIT) {
        return {ErrorReason(status), status,
                file.file ? LimitHint(file.file, file.limits) : OpenLimitHint(path, file)};
    }
    if (status == GWQVX_ERR_READ && failure.block < 0) {
        const std::vector<uint8_t> start = FileStart(path, file, sizeof kSignature - 1);
        if (!start.empty() && !StartsLikeQvx(start.data(), start.size())) {
            return {ErrorReason(GWQVX_ERR_BAD_FILE), GWQVX_ERR_BAD_FILE};
        }
    }
    return {FailureReason(path, status, failure), status};
}

std::string LimitHint(gwqvx_file* file, const SReadLimits& limits) {
    if (limits.memory == 0 || limits.pixels == 0) {
        return HintFor(limits.memory == 0);
    }
    return HintFor(ListsMorePixels(file, limits.pixels));
}

SToolFailure CallFailure(const std::string& name, gwqvx_file* file, const SReadLimits& limits,
                         int status) {
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    gwqvx_last_failure(file, &failure);
    return {FailureReason(PathOfName(name), status, failure), status,
            status == GWQVX_ERR_LIMIT ? LimitHint(file, limits) : std::string()};
}

namespace {

bool Refuse(const std::string& name, const SToolFailure& failure, std::ostream& err,
            CDecodedFile* file) {
    file->failure = failure;
    err << FailureLine(name, failure);
    return false;
}

bool Refuse(const std::string& name, const std::string& reason, int code, std::ostream& err,
            CDecodedFile* file) {
    return Refuse(name, SToolFailure(reason, code), err, file);
}

} // namespace

CDecodedFile::~CDecodedFile() {
    for (HGLOBAL handle : {image, transparency, alpha, thumbnail}) {
        ReleaseBlock(handle);
    }
    gwqvx_close(file);
}

std::string PathOfName(const std::string& name) {
    static const std::string kScheme = "file://";
    if (name.compare(0, kScheme.size(), kScheme) != 0) {
        return name;
    }
    std::string rest = name.substr(kScheme.size());
    if (rest.compare(0, 9, "localhost") == 0) {
        rest.erase(0, 9);
    }
    if (rest.empty() || rest[0] != '/') {
        return ""; // another host's file
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(rest[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            return "";
        }
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

bool ReadInputFile(const std::string& name, const SInputOptions& options, std::ostream& err,
                   CDecodedFile* file) {
    const bool standardInput = name == kStandardStream;
    const std::string path = standardInput ? name : PathOfName(name);
    if (path.empty()) {
        return Refuse(name, name.empty() ? "empty file name" : "not a local file URI",
                      GWQVX_ERR_BAD_PARAMETER, err, file);
    }
    if (path.size() > kMaxPath) {
        return Refuse(name, "file name longer than 512 characters", GWQVX_ERR_BAD_PARAMETER, err,
                      file);
    }
    if (standardInput && !ReadStandardInput(&file->bytes, &file->failure)) {
        return Refuse(name, file->failure.reason, file->failure.code, err, file);
    }
    if (standardInput && file->bytes.empty()) {
        return Refuse(name, "nothing on standard input", GWQVX_ERR_BAD_FILE, err, file);
    }
    gwqvx_options open = GWQVX_OPTIONS_INIT;
    file->limits = options.limits;
    ApplyReadLimits(options.limits, &open);
    gwqvx_failure failure = GWQVX_FAILURE_INIT;
    int status = standardInput ? gwqvx_open_memory(file->bytes.data(), file->bytes.size(), &open,
                                                   &file->file, &failure)
                               : gwqvx_open_path(path.c_str(), &open, &file->file, &failure);
    if (status == GWQVX_OK) {
        gwqvx_get_info(file->file, &file->info);
        if (options.bar) {
            gwqvx_set_progress(file->file, DrawProgress, options.bar);
        }
        status = DecodeItems(options, file);
        gwqvx_last_failure(file->file, &failure);
        gwqvx_set_progress(file->file, nullptr, nullptr);
    }
    if (status != GWQVX_OK) {
        return Refuse(name, ExplainFailure(path, *file, status, failure), err, file);
    }
    return true;
}

bool ListsALayer(CDecodedFile& file) {
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    return gwqvx_get_layer(file.file, 0, &layer) == GWQVX_OK;
}

int DecodeMore(CDecodedFile& file, gwqvx_item item, HGLOBAL* bitmap) {
    return gwqvx_decode_dib(file.file, item, bitmap, nullptr, nullptr);
}
