// What qvx says about a file it has read, in words or as JSON, and why it
// could not read one.
#pragma once

#include <string>

#include "assembly/file_description.h"
#include "conduit/error_codes.h"

// "640 x 480, 24-bit colour, 300 pixels per inch, deflate-compressed,
// 5 layers, format version 4, creator: key 0 "me", no EXIF data"
std::string DescribeFile(const SFileDescription& description);

// One JSON object on one line, with the file's name as "file".
std::string DescribeFileAsJson(const std::string& path, const SFileDescription& description);

// Why the file at `path` could not be read with `code`, in plain words.
// A file refused as not being a QVX file whose header is nevertheless a QVX
// header is called damaged or unsupported instead; a file that cannot be
// opened says the system's reason ("cannot open: Is a directory").
std::string FailureReason(const std::string& path, KelvorErrorCode code);
