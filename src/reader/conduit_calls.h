// Calls into the receiver through its call table. A missing entry counts
// as a no for a query and as ERR_BAD_PARAMETER for an operation.
#pragma once

#include "conduit/conduit.h"
#include "conduit/records.h"
#include "platform/error_codes.h"
#include "platform/kelvor_error.h"
#include "reader/read_context.h"

// Asks a query entry; a missing entry answers no.
template <class Entry, class... Args>
bool Ask(const SConduit* table, Entry SConduit::*entry, Args... args) {
    Entry call = table->*entry;
    return call && call(ContextOf(table), args...) != 0;
}

// Asks the one query whose missing entry counts as yes.
inline bool AskWantExif(const SConduit* table) {
    return !table->WantExif || table->WantExif(ContextOf(table)) != 0;
}

// Asks AcceptThumbnail whether to take a thumbnail of `width` x `height`
// pixels of `bitDepth` bits of the image `context` describes. Only an
// answer of exactly 1 accepts; a missing entry declines.
inline bool AcceptsThumbnail(const SConduit* table, const SReadContext& context, int32_t width,
                             int32_t height, uint16_t bitDepth) {
    const SImageSize candidate{sizeof(SImageSize), width, height, bitDepth};
    const SImageSize image{sizeof(SImageSize), context.width, context.height, context.bitDepth};
    const auto accept = table->AcceptThumbnail;
    return accept && accept(ContextOf(table), &candidate, &image) == 1;
}

// Whether the table has the entry at all.
template <class Entry> bool HasEntry(const SConduit* table, Entry SConduit::*entry) {
    return table->*entry != nullptr;
}

// Calls an operation entry and answers its code.
template <class Entry, class... Args>
KelvorErrorCode Call(const SConduit* table, Entry SConduit::*entry, Args... args) {
    Entry call = table->*entry;
    return call ? call(ContextOf(table), args...) : ERR_BAD_PARAMETER;
}

// Calls an operation entry; a non-zero code ends the read with that code.
template <class Entry, class... Args>
void Deliver(const SConduit* table, Entry SConduit::*entry, Args... args) {
    KelvorErrorCode code = Call(table, entry, args...);
    RaiseIfError(code);
}
