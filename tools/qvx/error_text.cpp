/*
 * Builds the text of error reports from the library's codes. A null from gwqvx_error_name marks a
 * code as unknown and selects the numbered fallback, and file names pass through ShownName before
 * they go into a line.
 */
#include "tools/qvx/error_text.h"

#include "tools/qvx/shown_name.h"

std::string ErrorName(int code) {
    const char* name = gwqvx_error_name(code);
    return name ? name : "ERR_" + std::to_string(code);
}

std::string ErrorReason(int code) {
    return gwqvx_error_name(code) ? gwqvx_error_text(code)
                                  : "unknown error " + std::to_string(code);
}

std::string FailureLine(const std::string& name, const std::string& reason, int code) {
    return ShownName(name) + ": " + reason + " (" + ErrorName(code) + ")\n";
}

std::string FailureLine(const std::string& name, const SToolFailure& failure) {
    const std::string hint = failure.hint.empty() ? "" : "; " + failure.hint;
    return ShownName(name) + ": " + failure.reason + " (" + ErrorName(failure.code) + hint + ")\n";
}
