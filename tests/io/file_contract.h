// What every vcKFile implementation must do for the format reader, as one
// parameterised suite. An implementation joins by giving a factory:
//
//   INSTANTIATE_TEST_SUITE_P(Memory, FileContractTest,
//                            ::testing::Values(SFileKind{"Memory", MakeMemoryFiles}),
//                            FileKindName);
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/file.h"
#include "platform/kelvor_error.h"

typedef std::vector<uint8_t> Bytes;

// Makes files of one implementation for one test; whatever it creates goes
// with it.
class FileFactory {
public:
    virtual ~FileFactory() = default;
    // A closed file that holds `bytes`.
    virtual std::unique_ptr<vcKFile> Make(const Bytes& bytes) = 0;
};

struct SFileKind {
    const char* name;
    std::unique_ptr<FileFactory> (*makeFactory)();
};

std::string FileKindName(const ::testing::TestParamInfo<SFileKind>& info);
inline void PrintTo(const SFileKind& kind, std::ostream* out) {
    *out << kind.name;
}

// The code `action` raised, or ERR_NONE when it raised nothing.
template <class TAction> KelvorErrorCode RaisedBy(TAction&& action) {
    try {
        action();
    } catch (const CKException& caught) {
        return caught.Code();
    }
    return ERR_NONE;
}

class FileContractTest : public ::testing::TestWithParam<SFileKind> {
protected:
    void SetUp() override { m_factory = GetParam().makeFactory(); }

    std::unique_ptr<vcKFile> Make(const Bytes& bytes) { return m_factory->Make(bytes); }
    // A file that holds `bytes`, open for reading at its start.
    std::unique_ptr<vcKFile> OpenWith(const Bytes& bytes);

    std::unique_ptr<FileFactory> m_factory;
};
