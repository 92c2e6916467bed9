// qvx: the command-line face of gwqvx.
#include <cstdint>
#include <cstring>

#include "gwqvx/gwqvx.h"

#include "tools/qvx/cmd_convert.h"
#include "tools/qvx/cmd_exif.h"
#include "tools/qvx/cmd_frame.h"
#include "tools/qvx/cmd_extract.h"
#include "tools/qvx/cmd_info.h"
#include "tools/qvx/cmd_layers.h"
#include "tools/qvx/cmd_thumbnail.h"
#include "tools/qvx/command.h"
#include "tools/qvx/shown_name.h"
#include "tools/qvx/staged_file.h"

namespace {

// The order here is the order in which the help lists the commands. Both loops over the table stop
// at the entry whose name is null, so it must stay last.
const SCommand kCommands[] = {
    kInfoCommand,      kConvertCommand, kFrameCommand,
    kThumbnailCommand, kExifCommand,    kLayersCommand,
    kExtractCommand,   {nullptr, nullptr, nullptr, nullptr}, // the end of the list
};

void PrintHelp(FILE* out) {
    std::fprintf(out, "usage: qvx COMMAND [ARGS...]\n"
                      "       qvx --version\n"
                      "\nRead QVX layered raster images.\n\ncommands:\n");
    for (const SCommand* c = kCommands; c->name; ++c) {
        // Names are padded to 12 columns so that the summaries line up; a longer name is not cut,
        // it pushes its summary to the right.
        std::fprintf(out, "  %-12s %s\n", c->name, c->summary);
    }
    std::fprintf(out, "\nEvery command that reads files refuses one with a canvas, layer or stored\n"
                      "picture of more than 2^28 pixels, or whose decode would hold more than\n"
                      "4 GiB: --limit-pixels N and --limit-memory N change that (0 or none: no\n"
                      "limit).\n");
    std::fprintf(out, "\nRun 'qvx COMMAND --help' for the options of a command.\n");
}

} // namespace

int main(int argc, char** argv) {
    // Called before anything else, so that it is in force before a command can start to write a
    // file.
    RemoveStagingFilesOnSignals();
    if (argc < 2) {
        std::fprintf(stderr, "qvx: no command given (see 'qvx --help')\n");
        return kExitUsage;
    }
    std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (first == "--version") {
        // The version is packed with the major number above bit 16 and one byte each for the other
        // two: 0x010203 prints as 1.2.3.
        const uint32_t version = gwqvx_version();
        std::printf("qvx (gwqvx) %u.%u.%u\n", unsigned(version >> 16),
                    unsigned(version >> 8 & 0xFF), unsigned(version & 0xFF));
        return kExitOk;
    }
    for (const SCommand* c = kCommands; c->name; ++c) {
        if (first == c->name) {
            // Leaves out the program and the command name; with argc 2 the range is empty.
            std::vector<std::string> args(argv + 2, argv + argc);
            for (const std::string& a : args) {
                // Help is looked for among all the arguments before the command parses them, so it
                // wins even beside wrong options or in the place of an option's value.
                if (a == "--help" || a == "-h") {
                    std::fputs(c->usage, stdout);
                    return kExitOk;
                }
            }
            return c->run(args);
        }
    }
    std::fprintf(stderr, "qvx: unknown command %s (see 'qvx --help')\n",
                 QuotedName(argv[1]).c_str());
    return kExitUsage;
}
