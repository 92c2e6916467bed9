// How a command reads its QVX file: the name checked first ("-" being
// standard input, read whole into memory since the reader seeks, and a
// file:// URI the file it names), the file opened through the library's C
// interface (whose own decoders read composites stored as JPEG or PNG
// streams), a progress bar while a large file is decoded on a terminal, and
// the failure line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvx/error_text.h"
#include "tools/qvx/library.h"
#include "tools/qvx/progress_bar.h"
#include "tools/qvx/read_limits.h"

// What a command wants of its file besides the description.
enum class EInputMode { kInfo, kExif, kImage, kFrame, kThumbnail };

struct SInputOptions {
    EInputMode mode = EInputMode::kInfo;
    CProgressBar* bar = nullptr;              // told how the read goes on, when set
    bool exifBytes = false;                   // also keep the EXIF field's bytes
    SReadLimits limits = CommandLineLimits(); // the file is opened and decoded within them
};

// An open file, its description and what the mode decoded; every handle is
// released when it goes.
class CDecodedFile {
public:
    CDecodedFile() = default;
    ~CDecodedFile();
    CDecodedFile(const CDecodedFile&) = delete;
    CDecodedFile& operator=(const CDecodedFile&) = delete;

    std::vector<uint8_t> bytes; // standard input's bytes, which the open file reads
    gwqvx_file* file = nullptr;
    gwqvx_info info = GWQVX_INFO_INIT;
    HGLOBAL image = 0;              // kImage: the picture; kFrame: the top layer's bitmap
    HGLOBAL transparency = 0;       // kFrame: the top layer's transparency plane
    HGLOBAL alpha = 0;              // kFrame: the first alpha channel
    HGLOBAL thumbnail = 0;          // kThumbnail
    HGLOBAL exif = 0;               // kExif: the parsed tree's head, the open file's
    std::vector<uint8_t> exifBytes; // with SInputOptions::exifBytes: the EXIF field
    SToolFailure failure;           // why the file could not be read
    SReadLimits limits;             // those the file was opened with
};

// The name "-" stands for standard input.
constexpr const char* kStandardStream = "-";

// The file that `name` names: a file:// URI's path, %-escapes decoded
// (empty for a URI of another host or one that is not well formed); any
// other name as it is.
std::string PathOfName(const std::string& name);

// Reads `path` into `file`. On failure writes "PATH: REASON (ERR_NAME)"
// to `err`, keeps the reason in `file->failure` and answers false; a file
// without the item the mode asks for is no failure (its handle stays 0). A
// name that the library would cut or refuse is refused here, so that only
// the file named is ever read. Standard input is read to its end: a
// command names it once at most.
bool ReadInputFile(const std::string& path, const SInputOptions& options, std::ostream& err,
                   CDecodedFile* file);

// Why reading `path` (the name's path, or "-") into `file` failed with
// `status`, in words and with the code that names the kind of failure: as
// FailureReason says, but a file too short for the header that does not
// begin like a QVX file is not a QVX file (ERR_BAD_FILE), and "out of
// memory" for a file that could not need more than a fraction of the
// machine's memory is the library refusing a bitmap larger than the file's
// data can fill: the file is damaged (ERR_READ). A file refused by the
// limits it was opened with has the option that raises the limit as hint.
SToolFailure ExplainFailure(const std::string& path, const CDecodedFile& file, int status,
                            const gwqvx_failure& failure);

// Whether the open `file` holds the record of at least one layer.
bool ListsALayer(CDecodedFile& file);

// Decodes `item` of the open `file` again (for a command that needs a
// second bitmap of it); the code of the failure or GWQVX_OK, the handle the
// caller's.
int DecodeMore(CDecodedFile& file, gwqvx_item item, HGLOBAL* bitmap);

// The option that raises the limit which refused a call on the open
// `file`, opened within `limits`: "--limit-pixels raises it" when its
// canvas or a layer has more pixels than they allow, else the memory's.
std::string LimitHint(gwqvx_file* file, const SReadLimits& limits);

// Why a call on the open `file` (read from `name`) failed with `status`:
// FailureReason's words, and for GWQVX_ERR_LIMIT the option that raises it.
SToolFailure CallFailure(const std::string& name, gwqvx_file* file, const SReadLimits& limits,
                         int status);
