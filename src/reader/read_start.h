// The start that both top levels of the reader share: the state check, the
// first progress call, and opening the file with its header checked.
#pragma once

#include "reader/header.h"
#include "reader/read_context.h"
#include "reader/reader.h"

// A state the reader can work with: the right size, a file, and a call
// table of the right size.
bool IsValidReaderState(const SReaderState* state);

// Reports the start (0 of 100; the answer is ignored) when the state has a
// progress callback, and answers a zeroed context over the state's file
// whose channels share `scratch` (held by the caller until the read ends).
SReadContext BeginRead(SReaderState* state, CChannelScratch& scratch);

// Opens the context's file for reading, takes its length and reads and
// checks the header. Raises the file's errors and those of the header.
SFileVersion OpenAndCheckHeader(SReadContext& context);
