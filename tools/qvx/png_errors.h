// libpng's failures as the tool takes them: the message is kept and the
// call that failed returns through the setjmp point of the function that
// made it; warnings are dropped. Functions that hold a setjmp point keep
// only plain values in their frame, so that the jump skips no destructor.
#pragma once

#include <png.h>

struct SPngErrors {
    char message[160] = "";
};

// For png_create_*_struct with an SPngErrors as the error pointer.
void OnPngError(png_structp png, png_const_charp message);
void OnPngWarning(png_structp png, png_const_charp message);
