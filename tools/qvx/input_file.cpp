#include "tools/qvx/input_file.h"

#include "io/disk_file.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/file_report.h"
#include "tools/qvx/host_decoder.h"
#include "tools/qvx/progress_bar.h"

bool ReadInputFile(const std::string& path, const SInputOptions& options, std::ostream& err,
                   CDecodedFile* file) {
    if (path.empty()) {
        err << FailureLine(path, "empty file name", ERR_BAD_PARAMETER);
        return false;
    }
    if (path.size() > size_t{CKFileDisk::kMaxPath}) {
        err << FailureLine(path, "file name longer than 512 characters", ERR_BAD_PARAMETER);
        return false;
    }
    CToolHostDecoder decoder;
    CProgressBar bar(err, options.progressBar);
    SDecodeSettings settings;
    settings.mode = options.mode;
    settings.exifWanted = options.exifWanted;
    settings.decoder = &decoder;
    if (options.progressBar) {
        settings.progress = [&bar](uint32_t current, uint32_t total) {
            bar.Update(current, total);
            return true;
        };
    }
    SDecodeResult& result = file->Result();
    result = DecodeQvxFile(path.c_str(), settings);
    bar.End();
    if (result.error != ERR_NONE) {
        err << FailureLine(path, FailureReason(path, result.error), result.error);
        return false;
    }
    return true;
}
