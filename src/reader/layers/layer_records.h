// A read of the layers' records only (kReadLayerRecords): each channel's
// data is passed over by the length its channel chunk or sub-block states,
// and found by decoding where that length does not lead to what follows.
#pragma once

#include <cstdint>

#include "reader/channels/channel_target.h"
#include "reader/read_context.h"

// What is due after a channel's data: another channel of the layer, the
// next layer, or whatever follows the layer bank (any block, or the end of
// the file).
enum class EAfterChannel : uint8_t { kChannel, kLayer, kBankEnd };

// Whether the layer now being read (context.layerNumber) has its channels
// decoded: always, except in a read of the records only, where only the
// one layer the state names is.
bool DecodesLayerPixels(const SReadContext& context);

// Block id for PassByLength: any block may follow.
constexpr int32_t kAnyBlock = -1;

// Whether the receiver of this read wants the layers' records only.
bool ReadsRecordsOnly(const SReadContext& context);

// Moves forward by `length` when a block header of `headerSize` bytes with
// id `dueId` (or any, kAnyBlock) stands there, or, for kAnyBlock, the file
// ends less than a header after it; answers true. Otherwise the file stays
// where it was and false is answered: the caller reads what the length
// should have passed over, as a full read does, to find its end.
bool PassByLength(const SReadContext& context, uint32_t length, int32_t dueId, uint32_t headerSize);

// Passes over the data of one channel that starts at the file's position:
// by `length` (the stored length) when the block header due after it (of
// `headerSize` bytes, its magic and, for a channel or layer, its id) stands
// there, or the file ends there after the bank; otherwise by decoding its
// rows into `target`'s placement, stored nowhere, so that the file ends
// where a full read leaves it. The decoder's failures are raised.
void PassChannelData(const SReadContext& context, uint32_t length, EAfterChannel next,
                     uint32_t headerSize, uint16_t code, uint16_t kind,
                     const SChannelTarget& target);

// The bit of SLayerInfo::storedBitmaps that a channel into `target` of a
// full read would fill (the layer's image, transparency or mask bitmap
// given as `bitmaps`), 0 when it would make no bitmap (inverted bounds).
uint8_t StoredBitmapBit(const SChannelTarget& target, const CGlobalBlock* image,
                        const CGlobalBlock* transparency);
