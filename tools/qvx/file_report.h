// What qvx says about a file it has read, in words or as JSON, and why it
// could not read one.
#pragma once

#include <string>

#include "tools/qvx/error_text.h"
#include "tools/qvx/library.h"

// "640 x 480, 24-bit colour, 300 pixels per inch, deflate-compressed,
// 5 layers, stores a composite, format version 4, creator {title: "me"},
// no EXIF data"
std::string DescribeFile(const gwqvx_info& info);

// One JSON object on one line, with the file's name as "file", the colour
// model ("rgb", "grey", "indexed"), whether a composite and a thumbnail are
// stored, and the creator fields that are set under their names.
std::string DescribeFileAsJson(const std::string& path, const gwqvx_info& info);

// The JSON object of a file that could not be read, on one line:
// {"file": ..., "error": {"code": 202, "name": "ERR_READ", "message": ...}},
// with "hint" after the message when the failure has one.
std::string FailureAsJson(const std::string& path, const SToolFailure& failure);

// Why the file at `path` could not be read with `code`, in plain words. A
// file refused as not being a QVX file although reading got past its header
// (a block was begun, `failure` says) is called damaged or unsupported
// instead; a file that cannot be opened says the system's reason
// ("cannot open: Is a directory"); a value refused as a bad parameter is
// the file's, which the library does not support.
std::string FailureReason(const std::string& path, int code, const gwqvx_failure& failure);
