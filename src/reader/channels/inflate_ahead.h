// A layer's deflate channels inflated on several threads before the layer
// is read. The layer's channel sub-blocks are found in the file's view from
// the lengths they state, and each stream is inflated into a block of its
// own (in groups, so that the blocks waiting at once stay under a cap).
// The read then goes on in order as ever: a channel whose data starts
// where an inflated stream was found, of the size it was inflated to, takes
// that stream's bytes in place of inflating them itself (TakeInflatedAhead).
// Since a clean stream inflates the same whatever follows it, the result is
// the sequential one byte for byte; where a stated length is wrong or the
// data is damaged, no stream matches, or none inflated cleanly, and the
// channel is decoded in order as if nothing had been done ahead.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "io/file.h"
#include "platform/win32.h"

struct SAheadStream {
    uint64_t position; // of the stream's first byte in the file
    uint64_t size;     // the bytes it is inflated to
    uint32_t length;   // the bytes its sub-block states for it
    bool pending;      // found, not inflated yet
    HGLOBAL handle;    // locked while the stream waits; 0 once taken
    uint8_t* bytes;
    size_t consumed; // bytes of the stream, when it inflated cleanly
    bool clean;
};

// The streams of one layer, found in file order. They are inflated in
// groups of consecutive streams whose blocks take at most `cap` bytes
// together: the first group when the layer is found, each other one when
// the read asks for its first stream, once the groups before it are taken.
struct SInflatedAhead {
    std::vector<SAheadStream> streams;
    unsigned threads = 0;
    uint64_t cap = 0;
};

// For tests: how many streams the process's reads have inflated ahead, and
// how many of those they have taken.
uint64_t InflatedAheadStarted();
uint64_t InflatedAheadTaken();

// The most bytes of a layer's streams inflated ahead and not taken yet, per
// pixel of the layer's image rectangle (see SInflatedAhead): 4 for the
// bottom layer, read while nothing else is held, 3 for the layers above it,
// read beside the picture painted so far. Tests and benchmarks set the
// latter (0: the library's own); the bottom layer's is never below 4.
uint64_t InflateAheadBytesPerPixel(bool bottomLayer);
void SetInflateAheadBytesPerPixelForTests(uint64_t bytes);

// Finds the `count` channel sub-blocks from the file's position in its view
// and inflates on up to `threads` threads the first group of those for
// which `inflatedSize(type, kind)` answers a size (0: not inflated ahead),
// at most `cap` bytes of them. The file's position does not move. Nothing
// is done ahead when the file is not in view, or memory is short or
// limited.
void InflateAhead(vcKFile& file, uint32_t count, unsigned threads, uint64_t wanted, uint64_t cap,
                  const std::function<uint64_t(uint16_t type, uint16_t kind)>& inflatedSize,
                  SInflatedAhead& ahead);

// The block of the stream inflated ahead that starts at `position`, is
// inflated to `size` bytes and took no more than `available` bytes: it is
// then the caller's to free, locked at *bytes, with the stream's length in
// *consumed. 0 when there is none. `view` holds the `available` bytes of
// the file from `position` on: a stream found but not inflated yet is
// inflated here from them, with the pending streams after it that lie in
// them.
HGLOBAL TakeInflatedAhead(SInflatedAhead& ahead, uint64_t position, uint64_t size,
                          const uint8_t* view, uint64_t available, uint8_t** bytes,
                          size_t* consumed);

// Frees every stream not taken.
void ReleaseInflatedAhead(SInflatedAhead& ahead);
