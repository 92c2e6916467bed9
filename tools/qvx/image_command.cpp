#include "tools/qvx/image_command.h"

#include "tools/qvx/arguments.h"
#include "tools/qvx/command.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/image_output.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/output_file.h"

int RunImageCommand(const SImageCommand& command, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err, bool progressBar) {
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args, {{"--force", false}}, &parsed, &problem)) {
        return UsageError(err, command.name, problem, command.usage);
    }
    if (parsed.operands.size() != 2) {
        return UsageError(err, command.name, "give one QVX file and one output file",
                          command.usage);
    }
    const std::string& input = parsed.operands[0];
    const std::string& output = parsed.operands[1];
    const EImageFormat format = ImageFormatOf(output);
    if (format == EImageFormat::kNone) {
        return UsageError(err, command.name, "the output file's name must end in .png or .bmp",
                          command.usage);
    }
    const bool force = parsed.Has("--force");
    SToolFailure failure;
    if (!CheckOutputPath(output, force, &failure)) {
        err << FailureLine(output, failure.reason, failure.code);
        return kExitFailed;
    }
    CDecodedFile file;
    if (!ReadInputFile(input, {command.mode, progressBar}, err, &file)) {
        return kExitFailed;
    }
    const HGLOBAL bitmap = command.mode == EInputMode::kThumbnail ? file.thumbnail : file.image;
    if (!bitmap) {
        err << input << ": " << command.absent << '\n';
        return kExitFailed;
    }
    if (command.fileResolution) {
        ApplyFileResolution(bitmap, file.info);
    }
    CLockedDib dib(bitmap);
    if (!CheckBitmap(dib, input, err)) {
        return kExitFailed;
    }
    SPngSource source;
    source.image = &dib.View();
    return WriteImageFile(source, format, output, force, out, err) ? kExitOk : kExitFailed;
}
