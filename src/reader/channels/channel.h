// Reads one channel's data into a rectangle of a channel bitmap
// (CreateChannelBitmap, platform/dib.h). The function answers error codes
// and never raises.
#pragma once

#include <cstdint>

#include "io/file.h"
#include "platform/decode_path.h"
#include "platform/error_codes.h"
#include "platform/win32.h"
#include "reader/channels/channel_scratch.h"

// Decodes one channel stored with compression `code` (0 raw, 1 run-length,
// 2 deflate) into `rect` of `bitmap` (left, top, right, bottom in the
// bitmap's pixels, right and bottom exclusive, rows counted from the top)
// and leaves the file right after the channel's data.
//
// For a 24-bit bitmap `kind` picks the colour the channel holds: 1 red,
// 2 green, 3 blue; a channel of another kind is read and stored nowhere.
// Other depths ignore `kind`.
//
// The rectangle comes from the file and may reach outside the bitmap: the
// channel's rows are still decoded in full, so that exactly its data is
// consumed, but only bytes that fall inside the bitmap's rows are stored.
// An empty rectangle (no rows, or zero-byte rows) reads nothing; rows of a
// negative width give ERR_BAD_FILE.
//
// Errors: ERR_BAD_PARAMETER for a missing or malformed bitmap or an
// unknown code; ERR_OUT_OF_MEMORY; ERR_READ for short or corrupt data; the
// file's own codes. After a failure the bitmap may be partly filled.
//
// A whole deflate channel is inflated into `scratch`, which keeps its block
// for the next channel; without one the block is made and freed here.
//
// `unfilled`, for a 24-bit bitmap made by CreateUnfilledChannelBitmap
// whose first channel this is, is the fill it was made without: on return,
// whatever the result, the bitmap holds what it would hold had it been made
// with that fill (the channel's stores write it into the bytes they do not
// store, or the bitmap is filled first).
//
// With `mayHold` (another channel of the same bitmap may follow) a 24-bit
// colour channel inflated whole may be left in `scratch` unstored, held;
// the next call stores it together with its own channel when that one is
// another colour of the same bitmap and rectangle inflated whole, and
// stores it first otherwise. Whoever passes `mayHold` stores what is held
// with StoreHeldChannel before anything reads the bitmap.
//
// `path` is the decode's: only the fast one takes the bytes from a view of
// the file, inflates whole and holds channels; both store the same bytes.
//
// `statedLength`, when not 0, is the channel's compressed length as its
// header states it: a file that holds a window of itself brings that many
// bytes into view for a run-length or deflate channel, not the most its
// rows could take. It only sizes what is read at once; a wrong length
// changes nothing the call answers or stores.
KelvorErrorCode ReadChannel(vcKFile& file, uint16_t code, uint16_t kind, HGLOBAL bitmap,
                            const RECT& rect, SChannelScratch* scratch = nullptr,
                            const uint8_t* unfilled = nullptr, bool mayHold = false,
                            EDecodePath path = EDecodePath::kFast, uint32_t statedLength = 0);

// Stores the channel `scratch` holds, if any, into its bitmap, and ends it.
void StoreHeldChannel(SChannelScratch& scratch);

// For tests, which want channels taken in many small pieces: the most
// bytes of raw rows read at once when the view does not hold the whole
// channel (at least one row's are read), and of a run-length channel asked
// for in view at once, in the whole process; 0 restores the decode's own.
void SetChannelPieceBytesForTests(uint64_t bytes);
