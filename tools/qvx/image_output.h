// Writing the bitmaps that a command got from the library to image files.
#pragma once

#include <ostream>
#include <string>

#include "tools/qvx/library.h"
#include "tools/qvx/png_writer.h"

enum class EImageFormat { kNone, kPng, kBmp, kJpeg, kTiff };

// By the name's extension, in any case: ".png", ".bmp", ".jpg" or ".jpeg",
// ".tif" or ".tiff"; kNone otherwise.
EImageFormat ImageFormatOf(const std::string& path);

// By the name --format takes: "png", "bmp", "jpeg" (or "jpg"), "tiff" (or
// "tif"); kNone otherwise.
EImageFormat ImageFormatNamed(const std::string& name);

// The extension of a file of the format: ".png", ".bmp", ".jpg", ".tif".
const char* ImageFormatExtension(EImageFormat format);

// How an image file is written besides its format.
struct SEncodeOptions {
    int jpegQuality = 90;
    int pngLevel = kPngDeflateLevel;
};

// Writes `source` to `file` as `format`; what was written in a few words
// ("RGB PNG", "24-bit BMP", "JPEG", "RGBA TIFF") in `*kind`. False with the
// reason when it could not be written.
bool EncodeImage(const SPngSource& source, EImageFormat format, const SEncodeOptions& options,
                 std::FILE* file, std::string* kind, std::string* problem);

// "wrote PATH (640 x 480, RGB PNG)"
std::string WroteLine(const std::string& path, const SDibView& image, const std::string& kind);

// Gives `dib` the file's resolution when it has none of its own and the
// file's unit is inches or centimetres, so that the image file keeps the
// picture's physical size.
void ApplyFileResolution(HGLOBAL dib, const gwqvx_info& info);

// Notes the file's resolution and its unit in `metadata` when the unit is
// inches or centimetres.
void SetFileResolution(const gwqvx_info& info, SImageMetadata* metadata);

// Whether a bitmap from the library lies whole inside its block; otherwise
// writes the failure line for `file` to `err`.
bool CheckBitmap(const CLockedDib& dib, const std::string& file, std::ostream& err);

// Writes `source` to `path` as `format` (alpha and planes in PNG only),
// guarded as output_file.h says. Tells `out` what was written ("wrote
// PATH (640 x 480, RGB PNG)"), or `err` why it was not, and answers which.
bool WriteImageFile(const SPngSource& source, EImageFormat format, const std::string& path,
                    bool force, std::ostream& out, std::ostream& err,
                    const SEncodeOptions& options = SEncodeOptions());
