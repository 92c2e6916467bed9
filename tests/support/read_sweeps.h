// Sweeps of the reader over damaged copies of a sample file: each prefix,
// each single-byte change, each failing allocation, read and seek. Every
// run is leak-checked; `read` configures the run, reads and answers the
// reader's code.
#pragma once

#include <functional>

#include "support/block_sample.h"
#include "support/reader_run.h"

namespace qvxtest {

using SampleRead = std::function<KelvorErrorCode(CReaderRun& run)>;

// Success exactly for the prefixes the sample calls readable.
void SweepPrefixes(const SBlockSample& sample, const SampleRead& read);
// Bytes changed by xor with 0x01, 0x10, 0x80 and 0xFF: any answer.
void SweepByteChanges(const ByteWriter& bytes, const SampleRead& read);
// ERR_OUT_OF_MEMORY for each failing allocation.
void SweepAllocationFailures(const ByteWriter& bytes, const SampleRead& read);
// ERR_READ for each failing read, ERR_SEEK for each failing seek.
void SweepReadAndSeekFailures(const ByteWriter& bytes, const SampleRead& read);

} // namespace qvxtest
