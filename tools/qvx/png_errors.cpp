/*
 * Copies libpng's message, cut to 159 characters, then jumps, because an error handler must not
 * return to libpng.
 */
#include "tools/qvx/png_errors.h"

#include <cstdio>

void OnPngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<SPngErrors*>(png_get_error_ptr(png));
    if (errors) {
        std::snprintf(errors->message, sizeof errors->message, "%s", message ? message : "");
    }
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}
