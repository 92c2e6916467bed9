// Reports progress to the caller's callback and turns a stop answer into
// ERR_CANCELLED.
#include "reader/progress.h"

#include "platform/kelvor_error.h"

int32_t ReportProgress(SProgress* progress, uint32_t current, uint32_t total) {
    if (!progress || !progress->callback) {
        return 0;
    }
    if (current != kProgressUnchanged) {
        progress->current = current;
    }
    if (total != kProgressUnchanged) {
        progress->total = total;
    }
    return progress->callback(progress);
}

void ReportPosition(const SReadContext& context, uint32_t position) {
    if (ReportProgress(context.progress, position, context.fileLength) != 0) {
        RaiseError(ERR_CANCELLED);
    }
}

void ReportFilePosition(const SReadContext& context) {
    if (context.progress) {
        ReportPosition(context, context.file->Seek(0, 1));
    }
}
