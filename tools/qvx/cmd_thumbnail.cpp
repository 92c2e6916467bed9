#include "tools/qvx/cmd_thumbnail.h"

#include <cstdio>
#include <iostream>

#include "tools/qvx/console.h"
#include "tools/qvx/image_command.h"

namespace {

const char kUsage[] = "usage: qvx thumbnail [--force] FILE OUT\n"
                      "\n"
                      "Write the thumbnail that the QVX file FILE stores to OUT, as PNG or BMP by\n"
                      "OUT's extension (.png or .bmp). A file that stores a composite but no\n"
                      "thumbnail gives its composite. OUT is written whole or not at all; a file\n"
                      "already there is kept unless --force is given.\n"
                      "\n"
                      "options:\n"
                      "  --force   replace OUT if it exists\n"
                      "  --help    show this help\n"
                      "\n"
                      "exit status: 0 written, 1 FILE stores no thumbnail, could not be read, or\n"
                      "OUT was not written, 2 usage error\n";

const SImageCommand kThumbnail = {"thumbnail", kUsage, EInputMode::kThumbnail,
                                  "stores no thumbnail", false};

int RunThumbnailCommand(const std::vector<std::string>& args) {
    return RunThumbnail(args, std::cout, std::cerr, IsTerminal(stderr));
}

} // namespace

const SCommand kThumbnailCommand = {"thumbnail", "write the thumbnail a QVX file stores", kUsage,
                                    RunThumbnailCommand};

int RunThumbnail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool progressBar) {
    return RunImageCommand(kThumbnail, args, out, err, progressBar);
}
