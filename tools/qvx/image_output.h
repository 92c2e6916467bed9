// Writing the bitmaps that a command got from the library to image files.
#pragma once

#include <ostream>
#include <string>

#include "tools/qvx/library.h"
#include "tools/qvx/png_writer.h"

enum class EImageFormat { kNone, kPng, kBmp };

// By the name's extension, in any case: ".png" or ".bmp"; kNone otherwise.
EImageFormat ImageFormatOf(const std::string& path);

// Gives `dib` the file's resolution when it has none of its own and the
// file's unit is inches or centimetres, so that the image file keeps the
// picture's physical size.
void ApplyFileResolution(HGLOBAL dib, const gwqvx_info& info);

// Whether a bitmap from the library lies whole inside its block; otherwise
// writes the failure line for `file` to `err`.
bool CheckBitmap(const CLockedDib& dib, const std::string& file, std::ostream& err);

// Writes `source` to `path` as `format` (alpha and planes in PNG only),
// guarded as output_file.h says. Tells `out` what was written ("wrote
// PATH (640 x 480, RGB PNG)"), or `err` why it was not, and answers which.
bool WriteImageFile(const SPngSource& source, EImageFormat format, const std::string& path,
                    bool force, std::ostream& out, std::ostream& err);
