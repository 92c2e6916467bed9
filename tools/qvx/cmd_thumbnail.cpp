/*
 * Binds the thumbnail subcommand to the shared image command. RunThumbnailCommand, reached through
 * kThumbnailCommand, supplies the standard streams and goes on to RunThumbnail, which hands
 * everything to RunImageCommand along with kThumbnail, the record that tells it which item is
 * wanted. The arguments are passed on unparsed, so a change to an option's behaviour belongs
 * behind that call, and here only its help text changes.
 */
#include "tools/qvx/cmd_thumbnail.h"

#include <cstdio>
#include <iostream>

#include "tools/qvx/console.h"
#include "tools/qvx/image_command.h"
#include "tools/qvx/read_limits.h"

namespace {

// The limit options are joined in by literal concatenation, so QVX_LIMIT_OPTIONS_HELP must expand
// to a string literal that ends its own last line.
const char kUsage[] =
    "usage: qvx thumbnail [OPTIONS] FILE OUT\n"
    "       qvx thumbnail [OPTIONS] FILE... -o DIR|PATTERN\n"
    "\n"
    "Write the thumbnail that the QVX file FILE stores to OUT, in the format of\n"
    "OUT's extension (.png, .jpg, .tif, .bmp) or --format. A file that stores a\n"
    "composite but no thumbnail gives its composite.\n"
    "With --size N, always a picture when the file holds one, fitted into N x N\n"
    "pixels with its aspect kept: the stored thumbnail when it is at least that\n"
    "large, otherwise the stored composite, otherwise the layers flattened, made\n"
    "smaller by area averaging; it keeps the file's EXIF data and resolution as\n"
    "qvx convert does. FILE may be a file:// URI; - is standard input, and OUT -\n"
    "standard output. -o, -j, --force and --quiet work as for qvx convert.\n"
    "\n"
    "options:\n"
    "  --size N          fit the thumbnail into N x N pixels (1 to 65535)\n"
    "  -o DIR|PATTERN    a thumbnail of every FILE\n"
    "  -j N, -jN         decode on N threads (default: one per processor)\n"
    "  --format F        png, bmp, jpeg or tiff\n"
    "  --quality Q       JPEG quality, 1 to 100 (default 90)\n"
    "  --png-level L     zlib level of PNG files, 0 to 9 (default 1: fast)\n"
    "  --force           replace outputs that exist; write image data to a\n"
    "                    terminal\n"
    "  -q, --quiet       no report of each file written, no progress\n"
    QVX_LIMIT_OPTIONS_HELP
    "  --help            show this help\n"
    "\n"
    "exit status: 0 written, 1 a FILE has no thumbnail (no picture with --size),\n"
    "could not be read, or an output was not written, 2 usage error\n";

const SImageCommand kThumbnail = {"thumbnail", EImageItem::kThumbnail, "stores no thumbnail"};

// The progress bar depends on stderr, not stdout: OUT may be -, which sends the image itself to
// standard output while a person still watches stderr.
int RunThumbnailCommand(const std::vector<std::string>& args) {
    return RunThumbnail(args, std::cout, std::cerr, IsTerminal(stderr));
}

} // namespace

const SCommand kThumbnailCommand = {
    "thumbnail", "write the thumbnail of QVX files, or one of a size", kUsage, RunThumbnailCommand};

int RunThumbnail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool progressBar) {
    return RunImageCommand(kThumbnail, args, out, err, progressBar);
}
