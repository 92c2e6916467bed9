// A whole zlib stream (header, deflate data, checksum) inflated in one
// call from memory, for deflate channels whose compressed bytes are in
// view. It answers success only for a clean, complete result: the stream
// ends with a good checksum and holds exactly `size` bytes. Anything else
// (damaged or cut short, more or fewer bytes than asked for) answers false,
// and the caller decodes the channel the step-by-step way, which finds the
// same bytes and reports the failure exactly.
//
// libdeflate does the work where the build has it, zlib in one call
// elsewhere (the Windows DLL).
#pragma once

#include <cstddef>
#include <cstdint>

// Inflates the stream at `input` (at most `available` bytes of it) into
// `output` of `size` bytes; on success *consumed is the stream's length.
bool InflateWholeStream(const uint8_t* input, size_t available, uint8_t* output, size_t size,
                        size_t* consumed);
