// Sweeps over damaged copies of a sample file: each prefix, each
// single-byte change, each failing allocation, read and seek.
//
// The Sweep functions run the format reader: `read` configures the run,
// reads and answers the reader's code. Tests that read otherwise (through
// the exports, say) walk the same copies with SBlockSample::ForEachPrefix
// and ForEachByteChange, and the failing allocations with
// ForEachAllocationFailure (leak_check.h). Every run is leak-checked.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "support/block_sample.h"
#include "support/byte_writer.h"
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

// Calls `body` with every copy of `bytes` that has one byte changed by an
// exclusive or with one of `masks`, each under a trace that names the
// change and checked for leaks.
void ForEachByteChange(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> masks,
                       const std::function<void(const std::vector<uint8_t>&)>& body);

} // namespace qvxtest
