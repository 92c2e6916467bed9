// Which way a decode reads its file and inflates its channels: the fast
// path (the file mapped into memory, each deflate channel inflated in one
// call) or the reference path (every read and seek through the system, zlib
// in 1 KiB steps). Both give the same bytes, result codes and file
// positions; the reference path stays so that this can be checked.
//
// The environment variable GWQVX_REFERENCE_PATH set to 1 at the first use
// selects the reference path for the process; tests and benchmarks switch
// with SetDecodePath.
#pragma once

enum class EDecodePath { kFast, kReference };

EDecodePath DecodePath();
void SetDecodePath(EDecodePath path);

inline bool FastDecodePath() {
    return DecodePath() == EDecodePath::kFast;
}
