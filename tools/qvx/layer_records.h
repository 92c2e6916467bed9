// The layers of an open QVX file as their records describe them, and the
// words and JSON that `qvx layers` and `qvx extract` give them.
#pragma once

#include <string>
#include <vector>

#include "tools/qvx/json_writer.h"
#include "tools/qvx/library.h"

// Every layer's record, bottom layer first, from what opening the file read
// (no pixel is decoded): `count` of them, or fewer when the file stores
// fewer than it announces. GWQVX_OK, or the code of the record that could
// not be had.
int ReadLayerRecords(gwqvx_file* file, uint32_t count, std::vector<gwqvx_layer>* layers);

// "normal", "hard light"...; "mode N" for a value the library does not name.
std::string BlendModeText(uint32_t mode);

// "raster", "vector", "adjustment 3".
std::string LayerKindText(const gwqvx_layer& layer);

// Whether the rectangle holds no pixel.
bool IsEmptyRect(const gwqvx_rect& rect);

// Whether the layer's mask has any effect on what the layer shows: it is
// stored and not disabled.
bool MaskInUse(const gwqvx_layer& layer);

// Whether the layer stores blend ranges of its own pixels (`source`) or of
// the pixels below it, other than the full range that lets everything pass.
bool HasSourceRanges(const gwqvx_layer& layer);
bool HasDestinationRanges(const gwqvx_layer& layer);

// One line: index, name (a JSON string, so that control characters and
// bytes that are not UTF-8 are escaped as `qvx info` does), kind, blend
// mode, opacity, shown or hidden and the rest of the record.
std::string DescribeLayer(uint32_t index, const gwqvx_layer& layer);

// The layer's record as the members of a JSON object (the caller has
// opened it).
void WriteLayerMembers(CJsonWriter& json, uint32_t index, const gwqvx_layer& layer);
