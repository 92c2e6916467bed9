#include "tools/qvx/input_file.h"

#include <iostream>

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

bool Refuse(const std::string& name, const std::string& reason, int code, std::ostream& err,
            CDecodedFile* file) {
    file->failure = {reason, code};
    err << FailureLine(name, reason, code);
    return false;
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
    open.decoder = &file->decoder;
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
        return Refuse(name, FailureReason(path, status, failure), status, err, file);
    }
    return true;
}

int DecodeMore(CDecodedFile& file, gwqvx_item item, HGLOBAL* bitmap) {
    return gwqvx_decode_dib(file.file, item, bitmap, nullptr, nullptr);
}
