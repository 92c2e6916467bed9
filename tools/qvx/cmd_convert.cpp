/*
 * Turns the arguments of `qvx convert` into one of two runs. Arguments that ask for OpenRaster go
 * to a converter of their own; the others go to the image command runner, together with a small
 * record saying which item of the file to write and what to report when it is absent. The command
 * table entry arrives through a wrapper that supplies the process's own streams, while RunConvert
 * takes its streams from the caller.
 */
#include "tools/qvx/cmd_convert.h"

#include <cstdio>
#include <iostream>

#include "tools/qvx/console.h"
#include "tools/qvx/image_command.h"
#include "tools/qvx/ora_convert.h"
#include "tools/qvx/read_limits.h"

namespace {

// The text holds a literal %s, so it has to be printed as data and not used as a printf format.
// QVX_LIMIT_OPTIONS_HELP is joined in by the compiler and must therefore expand to a string
// literal.
const char kUsage[] =
    "usage: qvx convert [OPTIONS] FILE OUT\n"
    "       qvx convert [OPTIONS] FILE... -o DIR|PATTERN\n"
    "\n"
    "Write the whole picture of each QVX file: the composite the file stores, or\n"
    "else its layers flattened. OUT's extension (or --format) chooses the format:\n"
    "  .png         PNG: palette, grey or RGB as the picture is, with the file's\n"
    "               resolution, EXIF data and creator texts (Title, Software...)\n"
    "  .jpg .jpeg   JPEG (--quality), with the resolution and the EXIF data\n"
    "  .tif .tiff   TIFF, deflate-compressed, with the resolution, texts and EXIF\n"
    "  .bmp         BMP: the bitmap as the library gives it\n"
    "  .ora         OpenRaster (FILE OUT only): every raster layer as a layer with\n"
    "               its name, place, opacity, visibility and blend mode, the mask\n"
    "               applied to its transparency, and the picture; what cannot be\n"
    "               kept is named in a warning (see qvx(1))\n"
    "FILE - reads standard input; OUT - writes standard output (PNG unless\n"
    "--format says otherwise; not to a terminal without --force). With -o,\n"
    "every FILE is converted: into the folder DIR as NAME.png (NAME being FILE's\n"
    "name without its extension), or to PATTERN with %s replaced by NAME\n"
    "(-o out/%s-big.jpg). Files are decoded on several threads and written in\n"
    "the order given; a file that fails is named and the others are still\n"
    "written.\n"
    "Each output is written whole or not at all, also when qvx is interrupted. A\n"
    "file already there is kept unless --force is given; a symbolic link there is\n"
    "then replaced, not followed.\n"
    "\n"
    "options:\n"
    "  -o DIR|PATTERN    convert every FILE, named as above\n"
    "  -j N, -jN         decode on N threads (default: one per processor)\n"
    "  --format F        png, bmp, jpeg, tiff or ora\n"
    "  --quality Q       JPEG quality, 1 to 100 (default 90)\n"
    "  --png-level L     zlib level of PNG files, 0 to 9 (default 1: fast)\n"
    "  --force           replace outputs that exist; write image data to a\n"
    "                    terminal\n"
    "  -q, --quiet       no report of each file written, no progress\n"
    QVX_LIMIT_OPTIONS_HELP
    "  --help            show this help\n"
    "\n"
    "exit status: 0 all written, 1 a FILE could not be read or an output not\n"
    "written, 2 usage error\n";

// The message has no subject of its own, so it only reads properly after the name of a file.
const SImageCommand kConvert = {"convert", EImageItem::kPicture,
                                "holds no picture (no raster layer and no stored composite)"};

// The terminal test is made on stderr and not stdout because the progress bar is drawn on the
// error stream.
int RunConvertCommand(const std::vector<std::string>& args) {
    return RunConvert(args, std::cout, std::cerr, IsTerminal(stderr));
}

} // namespace

// A namespace-scope const is local to its source file by default; the extern declaration in the
// included header is what lets other files link to this one.
const SCommand kConvertCommand = {"convert",
                                  "write the picture of QVX files as PNG, JPEG, TIFF or BMP, or OpenRaster",
                                  kUsage, RunConvertCommand};

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool progressBar) {
    // Decided before any other handling of the arguments, since the two paths read them
    // separately. The OpenRaster path is not given `progressBar`, so the flag has no effect there.
    if (WantsOpenRaster(args)) {
        return RunOraConvert(args, out, err);
    }
    return RunImageCommand(kConvert, args, out, err, progressBar);
}
