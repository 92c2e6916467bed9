#include "tools/qvx/error_text.h"

namespace {

struct SErrorText {
    KelvorErrorCode code;
    const char* name;
    const char* reason;
};

const SErrorText kErrorTexts[] = {
    {ERR_NONE, "ERR_NONE", "no error"},
    {ERR_CANCELLED, "ERR_CANCELLED", "reading was cancelled"},
    {ERR_BAD_PARAMETER, "ERR_BAD_PARAMETER", "a value in the file is not supported"},
    {ERR_OUT_OF_MEMORY, "ERR_OUT_OF_MEMORY", "not enough memory"},
    {ERR_OPEN_WRITE, "ERR_OPEN_WRITE", "cannot open for writing"},
    {ERR_OPEN_READ, "ERR_OPEN_READ", "cannot open"},
    {ERR_READ, "ERR_READ", "file ends early or is damaged"},
    {ERR_WRITE, "ERR_WRITE", "cannot write"},
    {ERR_DELETE, "ERR_DELETE", "cannot delete"},
    {ERR_SEEK, "ERR_SEEK", "cannot find the file's size or move within it"},
    {ERR_BAD_FILE, "ERR_BAD_FILE", "not a QVX file"},
    {ERR_DECLINED, "ERR_DECLINED", "an optional item was declined"},
    {ERR_NOT_SUPPORTED, "ERR_NOT_SUPPORTED", "an operation is not supported"},
};

const SErrorText* Find(KelvorErrorCode code) {
    for (const SErrorText& text : kErrorTexts) {
        if (text.code == code) {
            return &text;
        }
    }
    return nullptr;
}

} // namespace

std::string ErrorName(KelvorErrorCode code) {
    const SErrorText* text = Find(code);
    return text ? text->name : "ERR_" + std::to_string(code);
}

std::string ErrorReason(KelvorErrorCode code) {
    const SErrorText* text = Find(code);
    return text ? text->reason : "unknown error " + std::to_string(code);
}

std::string FailureLine(const std::string& name, const std::string& reason, KelvorErrorCode code) {
    return name + ": " + reason + " (" + ErrorName(code) + ")\n";
}
