#include "tools/qvx/input_file.h"

#include "tools/qvx/error_text.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/progress_bar.h"

namespace {

// The library reads at most this many characters of a path.
constexpr size_t kMaxPath = 512;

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
    return status == GWQVX_ERR_ABSENT ? GWQVX_OK : status;
}

} // namespace

CDecodedFile::~CDecodedFile() {
    for (HGLOBAL handle : {image, transparency, alpha, thumbnail}) {
        ReleaseBlock(handle);
    }
    gwqvx_close(file);
}

bool ReadInputFile(const std::string& path, const SInputOptions& options, std::ostream& err,
                   CDecodedFile* file) {
    if (path.empty()) {
        err << FailureLine(path, "empty file name", GWQVX_ERR_BAD_PARAMETER);
        return false;
    }
    if (path.size() > kMaxPath) {
        err << FailureLine(path, "file name longer than 512 characters", GWQVX_ERR_BAD_PARAMETER);
        return false;
    }
    CProgressBar bar(err, options.progressBar);
    gwqvx_options open{};
    open.decoder = &file->decoder;
    gwqvx_failure failure{};
    int status = gwqvx_open_path(path.c_str(), &open, &file->file, &failure);
    if (status == GWQVX_OK) {
        gwqvx_get_info(file->file, &file->info);
        if (options.progressBar) {
            gwqvx_set_progress(file->file, DrawProgress, &bar);
        }
        status = DecodeItems(options, file);
        gwqvx_last_failure(file->file, &failure);
        gwqvx_set_progress(file->file, nullptr, nullptr);
    }
    bar.End();
    if (status != GWQVX_OK) {
        err << FailureLine(path, FailureReason(path, status, failure), status);
        return false;
    }
    return true;
}
