// The start both top levels share: the state check, the first progress call,
// the header.
#include "reader/read_start.h"

#include "reader/progress.h"

bool IsValidReaderState(const SReaderState* state) {
    return state && state->size == sizeof(SReaderState) && state->file && state->table &&
           state->table->size == sizeof(SConduit);
}

SReadContext BeginRead(SReaderState* state, CChannelScratch& scratch) {
    SReadContext context{};
    context.file = state->file;
    context.scratch = scratch.Get();
    context.threads = state->threads;
    context.decodePath = state->decodePath;
    context.layerReading = state->layerReading;
    context.pixelLayer = state->pixelLayer;
    context.storedImages = &state->storedImages;
    if (state->progress.callback) {
        context.progress = &state->progress;
        ReportProgress(context.progress, 0, 100);
    }
    return context;
}

SFileVersion OpenAndCheckHeader(SReadContext& context) {
    context.file->Open(1);
    context.fileLength = context.file->GetSize();
    return ReadFileHeader(*context.file);
}
