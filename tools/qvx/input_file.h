// How a command reads its QVX file: the name checked first, the file opened
// through the library's C interface, the tool's host decoder for composites
// stored as encoded streams, a progress bar while a large file is decoded
// on a terminal, and the failure line.
#pragma once

#include <ostream>
#include <string>

#include "tools/qvx/host_decoder.h"
#include "tools/qvx/library.h"

// What a command wants of its file besides the description.
enum class EInputMode { kInfo, kExif, kImage, kFrame, kThumbnail };

struct SInputOptions {
    EInputMode mode = EInputMode::kInfo;
    bool progressBar = false; // `err` is a terminal: draw the bar there
};

// An open file, its description and what the mode decoded; every handle is
// released when it goes.
class CDecodedFile {
public:
    CDecodedFile() = default;
    ~CDecodedFile();
    CDecodedFile(const CDecodedFile&) = delete;
    CDecodedFile& operator=(const CDecodedFile&) = delete;

    CToolHostDecoder decoder; // the open file's, for as long as it is open
    gwqvx_file* file = nullptr;
    gwqvx_info info{};
    HGLOBAL image = 0;        // kImage: the picture; kFrame: the top layer's bitmap
    HGLOBAL transparency = 0; // kFrame: the top layer's transparency plane
    HGLOBAL alpha = 0;        // kFrame: the first alpha channel
    HGLOBAL thumbnail = 0;    // kThumbnail
    HGLOBAL exif = 0;         // kExif: the parsed tree's head, the open file's
};

// Reads `path` into `file`. On failure writes "PATH: REASON (ERR_NAME)"
// to `err` and answers false; a file without the item the mode asks for is
// no failure (its handle stays 0). A name that the library would cut or
// refuse is refused here, so that only the file named is ever read.
bool ReadInputFile(const std::string& path, const SInputOptions& options, std::ostream& err,
                   CDecodedFile* file);
