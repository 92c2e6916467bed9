/*
 * Writes the top layer of each QVX file with its transparency, by handing the arguments to the
 * same image command runner that `qvx convert` uses. What sets this command apart is the record
 * passed along, which selects the frame in place of the picture and carries the message for files
 * without one. All streams come from the caller, except in the wrapper that the command table
 * calls.
 */
#include "tools/qvx/cmd_frame.h"

#include <cstdio>
#include <iostream>

#include "tools/qvx/console.h"
#include "tools/qvx/image_command.h"
#include "tools/qvx/read_limits.h"

namespace {

const char kUsage[] =
    "usage: qvx frame [OPTIONS] [--alpha ALPHA.png] FILE OUT.png\n"
    "       qvx frame [OPTIONS] FILE... -o DIR|PATTERN\n"
    "\n"
    "Write the frame of the QVX file FILE, its top layer, to OUT.png (or .tif)\n"
    "with the layer's transparency as the image's alpha (an opaque image when the\n"
    "layer has none). A file has a frame when its top layer and every layer below\n"
    "it are raster layers. With --alpha, also write the file's first alpha\n"
    "channel to ALPHA.png as a grey image. Each file is written whole or not at\n"
    "all; a file already there is kept unless --force is given. - is standard\n"
    "input or output; -o, -j, --format and --quiet work as for qvx convert.\n"
    "\n"
    "options:\n"
    "  --alpha ALPHA.png   also write the first alpha channel (one FILE only)\n"
    "  -o DIR|PATTERN      the frame of every FILE\n"
    "  -j N, -jN           decode on N threads (default: one per processor)\n"
    "  --format F          png or tiff\n"
    "  --png-level L       zlib level of PNG files, 0 to 9 (default 1: fast)\n"
    "  --force             replace the output files if they exist; write image\n"
    "                      data to a terminal\n"
    "  -q, --quiet         no report of each file written, no progress\n"
    QVX_LIMIT_OPTIONS_HELP
    "  --help              show this help\n"
    "\n"
    "exit status: 0 written, 1 FILE has no frame (or no alpha channel when one is\n"
    "asked for), could not be read, or an output file was not written, 2 usage\n"
    "error\n";

// The first text is the same name as in kFrameCommand below; the two are separate strings and have
// to be changed together.
const SImageCommand kFrame = {"frame", EImageItem::kFrame,
                              "has no frame (its top layer is not a raster layer with an image)"};

int RunFrameCommand(const std::vector<std::string>& args) {
    // Here the error stream is really stderr, so its terminal state can be tested; a direct caller
    // of RunFrame has to decide on the progress bar itself.
    return RunFrame(args, std::cout, std::cerr, IsTerminal(stderr));
}

} // namespace

// Holds pointers to the usage text and the wrapper, both of which last as long as the program.
const SCommand kFrameCommand = {"frame", "write the top layer with its transparency as PNG or TIFF",
                                kUsage, RunFrameCommand};

int RunFrame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool progressBar) {
    return RunImageCommand(kFrame, args, out, err, progressBar);
}
