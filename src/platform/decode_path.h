// Which way a decode reads its file and inflates its channels: the fast
// path (the file mapped into memory, each deflate channel inflated in one
// call, rows blended sixteen pixels at a time) or the reference path (every
// read and seek through the system, zlib in 1 KiB steps, pixel by pixel).
// Both give the same bytes, result codes and file positions; the reference
// path stays so that this can be checked.
//
// Each decode carries its choice (SDecodeSettings::decodePath) down to the
// disk file, the reader (SReadContext), the flattening and the blend
// kernels; nothing reads it from a global.
#pragma once

enum class EDecodePath { kFast, kReference };

// The choice of a decode that names none: the reference path when the
// environment variable GWQVX_REFERENCE_PATH was 1 at the first call, else
// the fast one. Read once per process.
EDecodePath DefaultDecodePath();
