// Progress reporting and cancellation.
#pragma once

#include <cstdint>

#include "reader/read_context.h"
#include "reader/reader.h"

// Leaves the stored current or total value as it is.
constexpr uint32_t kProgressUnchanged = 0xFFFFFFFFu;

// Stores `current` and `total` (unless kProgressUnchanged) and answers the
// callback's answer; 0 without a record or a callback.
int32_t ReportProgress(SProgress* progress, uint32_t current, uint32_t total);

// Reports `position` out of the file length; raises ERR_CANCELLED when the
// callback asks to stop.
void ReportPosition(const SReadContext& context, uint32_t position);

// The same at the file's current position, which is asked for only when
// progress is reported at all.
void ReportFilePosition(const SReadContext& context);
