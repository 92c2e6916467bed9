#include "tools/qvx/cmd_frame.h"

#include <cstdio>
#include <iostream>

#include "tools/qvx/arguments.h"
#include "tools/qvx/console.h"
#include "tools/qvx/error_text.h"
#include "tools/qvx/image_output.h"
#include "tools/qvx/input_file.h"
#include "tools/qvx/output_file.h"

namespace {

const char kUsage[] =
    "usage: qvx frame [--force] [--alpha ALPHA.png] FILE OUT.png\n"
    "\n"
    "Write the frame of the QVX file FILE, its top layer, to OUT.png with the\n"
    "layer's transparency as the image's alpha (an opaque image when the layer has\n"
    "none). A file has a frame when its top layer and every layer below it are\n"
    "raster layers. With --alpha, also write the file's first alpha channel to\n"
    "ALPHA.png as a grey image. Each file is written whole or not at all; a file\n"
    "already there is kept unless --force is given.\n"
    "\n"
    "options:\n"
    "  --alpha ALPHA.png   also write the first alpha channel\n"
    "  --force             replace the output files if they exist\n"
    "  --help              show this help\n"
    "\n"
    "exit status: 0 written, 1 FILE has no frame (or no alpha channel when one is\n"
    "asked for), could not be read, or an output file was not written, 2 usage\n"
    "error\n";

struct SFrameArguments {
    std::string input;
    std::string output;
    std::string alpha; // empty: not asked for
    bool force = false;
};

// The problem with the command line, or an empty text.
std::string ParseFrameArguments(const std::vector<std::string>& args, SFrameArguments* frame) {
    SArguments parsed;
    std::string problem;
    if (!ParseArguments(args, {{"--force", false}, {"--alpha", true}}, &parsed, &problem)) {
        return problem;
    }
    if (parsed.operands.size() != 2) {
        return "give one QVX file and one output file";
    }
    frame->input = parsed.operands[0];
    frame->output = parsed.operands[1];
    frame->alpha = parsed.Value("--alpha");
    frame->force = parsed.Has("--force");
    if (parsed.Has("--alpha") && frame->alpha.empty()) {
        return "option '--alpha' needs a file name";
    }
    if (ImageFormatOf(frame->output) != EImageFormat::kPng ||
        (!frame->alpha.empty() && ImageFormatOf(frame->alpha) != EImageFormat::kPng)) {
        return "the output files' names must end in .png";
    }
    if (frame->alpha == frame->output) {
        return "the frame and the alpha channel need two output files";
    }
    return "";
}

bool CheckOutputs(const SFrameArguments& frame, std::ostream& err) {
    for (const std::string* path : {&frame.output, &frame.alpha}) {
        SToolFailure failure;
        if (!path->empty() && !CheckOutputPath(*path, frame.force, &failure)) {
            err << FailureLine(*path, failure.reason, failure.code);
            return false;
        }
    }
    return true;
}

// The reader makes a layer's transparency plane the size of its image; a
// plane of another size or depth cannot be laid over the image, and the
// frame is refused rather than written without its transparency.
bool CheckTransparency(const SDibView& image, const SDibView& plane, const std::string& input,
                       std::ostream& err) {
    if (plane.bitCount == 8 && plane.width == image.width && plane.height == image.height) {
        return true;
    }
    err << FailureLine(input,
                       "the frame's transparency plane (" + std::to_string(plane.width) + " x " +
                           std::to_string(plane.height) + ", " + std::to_string(plane.bitCount) +
                           "-bit) does not fit its image (" + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + ")",
                       GWQVX_ERR_BAD_FILE);
    return false;
}

// Writes the frame, with its transparency when the layer has some.
bool WriteFrame(const SFrameArguments& frame, const CDecodedFile& result, std::ostream& out,
                std::ostream& err) {
    CLockedDib image(result.image);
    CLockedDib plane(result.transparency);
    if (!CheckBitmap(image, frame.input, err) ||
        (result.transparency &&
         (!CheckBitmap(plane, frame.input, err) ||
          !CheckTransparency(image.View(), plane.View(), frame.input, err)))) {
        return false;
    }
    SPngSource source;
    source.image = &image.View();
    source.alpha = result.transparency ? &plane.View() : nullptr;
    return WriteImageFile(source, EImageFormat::kPng, frame.output, frame.force, out, err);
}

bool WriteAlphaChannel(const SFrameArguments& frame, HGLOBAL alpha, std::ostream& out,
                       std::ostream& err) {
    CLockedDib channel(alpha);
    if (!CheckBitmap(channel, frame.input, err)) {
        return false;
    }
    SPngSource source;
    source.image = &channel.View();
    source.plane = true;
    return WriteImageFile(source, EImageFormat::kPng, frame.alpha, frame.force, out, err);
}

int RunFrameCommand(const std::vector<std::string>& args) {
    return RunFrame(args, std::cout, std::cerr, IsTerminal(stderr));
}

} // namespace

const SCommand kFrameCommand = {"frame", "write the top layer with its transparency as PNG", kUsage,
                                RunFrameCommand};

int RunFrame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool progressBar) {
    SFrameArguments frame;
    const std::string problem = ParseFrameArguments(args, &frame);
    if (!problem.empty()) {
        return UsageError(err, "frame", problem, kUsage);
    }
    if (!CheckOutputs(frame, err)) {
        return kExitFailed;
    }
    CDecodedFile file;
    if (!ReadInputFile(frame.input, {EInputMode::kFrame, progressBar}, err, &file)) {
        return kExitFailed;
    }
    const CDecodedFile& result = file;
    if (!result.image) {
        err << frame.input
            << ": has no frame (its top layer is not a raster layer with an image)\n";
        return kExitFailed;
    }
    if (!frame.alpha.empty() && !result.alpha) {
        err << frame.input << ": stores no alpha channel\n";
        return kExitFailed;
    }
    ApplyFileResolution(result.image, result.info);
    if (!WriteFrame(frame, result, out, err)) {
        return kExitFailed;
    }
    if (!frame.alpha.empty()) {
        ApplyFileResolution(result.alpha, result.info);
        if (!WriteAlphaChannel(frame, result.alpha, out, err)) {
            return kExitFailed;
        }
    }
    return kExitOk;
}
