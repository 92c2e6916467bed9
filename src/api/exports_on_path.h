// The four exports' work on a decode path given by the caller: each export
// runs its own on the process's default path (DefaultDecodePath); tests and
// benchmarks run them on either path, one decode at a time, to compare the
// two. Arguments, outputs and answers are the exports'.
#pragma once

#include <cstdint>

#include "gwqvx/gwqvx.h"
#include "platform/decode_path.h"

int32_t DecodeQvxOnPath(EDecodePath way, const char* path, HGLOBAL* image, VHostDecoder* decoder);
int32_t DecodeQvxAsFrameOnPath(EDecodePath way, const char* path, HGLOBAL* image,
                               HGLOBAL* transparency, HGLOBAL* alpha, VHostDecoder* decoder);
int32_t GetQvxThumbnailOnPath(EDecodePath way, const char* path, HGLOBAL* thumbnail,
                              VHostDecoder* decoder);
int32_t GetQvxFileInfoOnPath(EDecodePath way, const char* path, int32_t* width, int32_t* height,
                             uint16_t* bitDepth, uint8_t* exifPresent, HGLOBAL* exif);
