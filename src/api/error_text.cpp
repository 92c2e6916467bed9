// The error codes in words: one table for the C interface and the tool.
#include <cstddef>

#include "gwqvx/api.h"
#include "platform/error_codes.h"

namespace {

// One row of the table. Both strings are literals, so the pointers handed out stay valid while the
// library is loaded and are not the caller's to free.
struct SErrorText {
    int code;
    const char* name;
    const char* reason;
};

// Renumbering one of these three codes on one side only stops the build. The check matters because
// the rows below are keyed by the interface's constants.
static_assert(GWQVX_ERR_READ == int(ERR_READ) && GWQVX_ERR_BAD_FILE == int(ERR_BAD_FILE) &&
                  GWQVX_ERR_NOT_SUPPORTED == int(ERR_NOT_SUPPORTED),
              "the interface's codes are the library's own");

// Searched by code, so the order of the rows is free. A code without a row has no name and reads
// as "unknown error".
const SErrorText kErrorTexts[] = {
    {GWQVX_OK, "OK", "no error"},
    {GWQVX_ERR_CANCELLED, "ERR_CANCELLED", "reading was cancelled"},
    {GWQVX_ERR_BAD_PARAMETER, "ERR_BAD_PARAMETER", "an argument is missing or invalid"},
    {GWQVX_ERR_OUT_OF_MEMORY, "ERR_OUT_OF_MEMORY", "not enough memory"},
    {GWQVX_ERR_OPEN_WRITE, "ERR_OPEN_WRITE", "cannot open for writing"},
    {GWQVX_ERR_OPEN_READ, "ERR_OPEN_READ", "cannot open"},
    {GWQVX_ERR_READ, "ERR_READ", "file ends early or is damaged"},
    {GWQVX_ERR_WRITE, "ERR_WRITE", "cannot write"},
    {GWQVX_ERR_DELETE, "ERR_DELETE", "cannot delete"},
    {GWQVX_ERR_SEEK, "ERR_SEEK", "cannot find the file's size or move within it"},
    {GWQVX_ERR_BAD_FILE, "ERR_BAD_FILE", "not a QVX file"},
    {GWQVX_ERR_DECLINED, "ERR_DECLINED", "an optional item was declined"},
    {GWQVX_ERR_NOT_SUPPORTED, "ERR_NOT_SUPPORTED", "an operation is not supported"},
    {GWQVX_ERR_ABSENT, "ERR_ABSENT", "the file holds no such item"},
    {GWQVX_ERR_NOT_RASTER, "ERR_NOT_RASTER", "the layer holds no pixels"},
    {GWQVX_ERR_BUFFER_TOO_SMALL, "ERR_BUFFER_TOO_SMALL", "the buffer is too small for the image"},
    {GWQVX_ERR_LIMIT, "ERR_LIMIT", "the picture exceeds the limits set by the caller"},
    {GWQVX_ERR_ENCODED, "ERR_ENCODED", "the picture is stored encoded and no decoder for it is available"},
};

// Answers null for a code without a row; each caller decides what that becomes.
const SErrorText* Find(int code) {
    for (const SErrorText& text : kErrorTexts) {
        if (text.code == code) {
            return &text;
        }
    }
    return nullptr;
}

// The text of a value in the file that the library does not support, which
// the library reports with the code of a bad argument.
constexpr const char* kUnsupportedInFile = "a value in the file is not supported";

// Blend modes by their stored number.
const char* const kBlendModeNames[] = {
    "normal",     "darken",     "lighten",    "hue",        "saturation", "colour",
    "luminance",  "multiply",   "screen",     "dissolve",   "overlay",    "hard light",
    "soft light", "difference", "dodge",      "burn",       "exclusion",
};

} // namespace

// Never answers null, so the result can be printed directly.
extern "C" GWQVX_API const char* gwqvx_error_text(int code) {
    const SErrorText* text = Find(code);
    return text ? text->reason : "unknown error";
}

// Unlike gwqvx_error_text, answers null for an unknown code, which the caller has to test for.
extern "C" GWQVX_API const char* gwqvx_error_name(int code) {
    const SErrorText* text = Find(code);
    return text ? text->name : nullptr;
}

// `size` says how much of the record the caller provides. One that ends before from_file is
// reported as a bad argument; one that ends exactly there is accepted and treated as if from_file
// were not set.
extern "C" GWQVX_API const char* gwqvx_failure_text(const gwqvx_failure* failure) {
    if (!failure || failure->size < offsetof(gwqvx_failure, from_file)) {
        return gwqvx_error_text(GWQVX_ERR_BAD_PARAMETER);
    }
    // The size test must stay first: && then skips the read of from_file when the record does not
    // reach it.
    const bool fromFile = failure->size > offsetof(gwqvx_failure, from_file) && failure->from_file;
    // The same code has two meanings: with from_file set the fault lies in the picture, otherwise
    // in the caller's argument.
    if (failure->code == GWQVX_ERR_BAD_PARAMETER && fromFile) {
        return kUnsupportedInFile;
    }
    return gwqvx_error_text(failure->code);
}

// The number is the index into the table of 17 names: 7 gives "multiply", 16 "exclusion", and 17
// or more gives null.
extern "C" GWQVX_API const char* gwqvx_blend_mode_name(uint32_t blend_mode) {
    return blend_mode < sizeof kBlendModeNames / sizeof kBlendModeNames[0]
               ? kBlendModeNames[blend_mode]
               : nullptr;
}
