// The top level of the version-3 reader. Its blocks are not read yet: the
// file is opened and its header checked as for any read, and the read then
// ends as one of an unsupported version.
#include "reader/reader_v3.h"

#include "platform/kelvor_error.h"
#include "reader/read_start.h"

KelvorErrorCode ReadQvxFileV3(SReaderState* state) {
    if (!IsValidReaderState(state)) {
        return ERR_BAD_PARAMETER;
    }
    SReadContext context = BeginRead(state);
    KelvorErrorCode result = ERR_BAD_FILE;
    try {
        OpenAndCheckHeader(context);
    } catch (const CKException& failure) {
        result = failure.Code();
    }
    context.file->Close();
    return result;
}
