#include "tools/qvx/cmd_convert.h"

#include <cstdio>
#include <iostream>

#include "tools/qvx/console.h"
#include "tools/qvx/image_command.h"

namespace {

const char kUsage[] =
    "usage: qvx convert [--force] FILE OUT\n"
    "\n"
    "Write the whole picture of the QVX file FILE to OUT: the composite the file\n"
    "stores, or else its layers flattened. OUT's extension chooses the format:\n"
    "  .png   PNG: a palette image for 1-, 4- and 8-bit colour pictures, grey for\n"
    "         greyscale ones, RGB for 24 bits, with the file's resolution\n"
    "  .bmp   BMP: the bitmap as the library gives it\n"
    "OUT is written whole or not at all. A file already there is kept unless\n"
    "--force is given; a symbolic link there is then replaced, not followed.\n"
    "\n"
    "options:\n"
    "  --force   replace OUT if it exists\n"
    "  --help    show this help\n"
    "\n"
    "exit status: 0 written, 1 FILE could not be read or OUT not written,\n"
    "2 usage error\n";

const SImageCommand kConvert = {"convert", kUsage, EInputMode::kImage,
                                "holds no picture (no raster layer and no stored composite)", true};

int RunConvertCommand(const std::vector<std::string>& args) {
    return RunConvert(args, std::cout, std::cerr, IsTerminal(stderr));
}

} // namespace

const SCommand kConvertCommand = {"convert", "write the picture of a QVX file as PNG or BMP",
                                  kUsage, RunConvertCommand};

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool progressBar) {
    return RunImageCommand(kConvert, args, out, err, progressBar);
}
