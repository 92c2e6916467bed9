// The channels of a selection or an alpha channel: a bitmap chunk that
// counts them, then channel sub-blocks (id 5) whose planes of bitmap type
// 3 or 4 make one 8-bit plane; and where an alpha channel may place them.
#pragma once

#include "conduit/conduit.h"
#include "conduit/records.h"
#include "platform/global_block.h"
#include "platform/win32.h"
#include "reader/read_context.h"

// Reads the bitmap chunk and the channel sub-blocks after it. The plane is
// made on the first channel of type 3 or 4, as wide and high as
// `rectangle`, with the grey ramp and zero fill, and each such channel is
// decoded into its `placement` with the image's compression. A rectangle
// that is not at least one pixel each way makes no plane (its channels are
// still read); one wider or higher than 32 bits raises ERR_BAD_PARAMETER at
// its first such channel. Channels of other types are not decoded and their
// data is not read. Answers the plane, or an empty block without one; failures are
// raised.
CGlobalBlock ReadMaskChannels(const SReadContext& context, const RECT& rectangle,
                              const RECT& placement);

// Hands the selection's plane (or none) and rectangle to the receiver with
// PutSelection; the plane is the receiver's from the call on, whatever it
// answers. Without a PutSelection entry the plane is released and
// ERR_BAD_PARAMETER raised; the receiver's failure is raised.
void DeliverSelection(const SConduit* table, CGlobalBlock plane, const RECT& rectangle);

// The same for an alpha channel with PutAlphaChannel; `info` holds its
// name and rectangle and receives the plane.
void DeliverAlphaChannel(const SConduit* table, SAlphaChannelInfo& info, CGlobalBlock plane);

// Whether an alpha channel's placement lies inside its plane: left and top
// not negative, right and bottom within the plane's width and height, each
// taken as the distance between the channel rectangle's sides (whichever
// way they run, in 64 bits).
bool PlacementFits(const RECT& channel, const RECT& placement);
