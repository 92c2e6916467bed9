// The error-code exception, its holder, and the two halves of the bridge
// between codes and exceptions.
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/kelvor_error.h"

namespace {

// How the library's catchers read a failure: by reference, then a copy.
KelvorErrorCode CodeRaisedBy(void (*raise)()) {
    try {
        raise();
    } catch (const CKException& caught) {
        // The code is read from the copy, so a copy constructor that lost it would fail the tests
        // that use this helper.
        CKException copy(caught);
        return copy.Code();
    }
    // Reached only when the call returned normally, so ERR_NONE here means that nothing was
    // raised.
    return ERR_NONE;
}

TEST(CKExceptionTest, CatcherReadsTheCodeFromACopy) {
    EXPECT_EQ(CodeRaisedBy([] { RaiseError(ERR_READ); }), ERR_READ);
    EXPECT_EQ(CodeRaisedBy([] { RaiseError(ERR_BAD_FILE); }), ERR_BAD_FILE);
    // The five extra arguments must not disturb the code.
    EXPECT_EQ(CodeRaisedBy([] { throw CKException(ERR_SEEK, 1, 2, 3, 4, 5); }), ERR_SEEK);
    EXPECT_EQ(CodeRaisedBy([] { CKException(ERR_WRITE).Throw(); }), ERR_WRITE);
}

TEST(CKExceptionTest, IsAStandardExceptionWithAText) {
    try {
        RaiseError(ERR_OPEN_READ);
    } catch (const std::exception& caught) {
        ASSERT_NE(caught.what(), nullptr);
        // The text must carry the code as a number; ERR_OPEN_READ is 201.
        EXPECT_NE(std::string(caught.what()).find("201"), std::string::npos) << caught.what();
        return;
    }
    FAIL() << "nothing was raised";
}

TEST(CKExceptionTest, ThrowRaisesACopyThatOutlivesTheOriginal) {
    // Made on the heap so that it can be deleted while the exception raised from it is still being
    // handled.
    auto* original = new CKException(ERR_DELETE);
    try {
        original->Throw();
    } catch (const CKException& caught) {
        EXPECT_NE(&caught, original);
        // From here on the caught object must stand on its own; a code or text borrowed from the
        // original would now be dangling.
        delete original;
        EXPECT_EQ(caught.Code(), ERR_DELETE);
        EXPECT_STRNE(caught.what(), "");
        return;
    }
    FAIL() << "nothing was raised";
}

TEST(CErrorAutoThrowTest, AnswersTheHeldCode) {
    CErrorAutoThrow empty;
    EXPECT_FALSE(empty.Holds());
    EXPECT_EQ(KelvorErrorCode(empty), ERR_NONE);

    // The braces matter: with parentheses the line would declare a function taking a CKException,
    // not an object.
    CErrorAutoThrow held(CKException{ERR_OUT_OF_MEMORY});
    EXPECT_TRUE(held.Holds());
    EXPECT_EQ(KelvorErrorCode(held), ERR_OUT_OF_MEMORY);

    CErrorAutoThrow copy;
    copy = held;
    EXPECT_EQ(KelvorErrorCode(copy), ERR_OUT_OF_MEMORY);

    // Releasing empties this holder only; the copy made above keeps its own code.
    held.Release();
    EXPECT_FALSE(held.Holds());
    EXPECT_EQ(KelvorErrorCode(held), ERR_NONE);
    EXPECT_EQ(KelvorErrorCode(copy), ERR_OUT_OF_MEMORY) << "a copy is released on its own";

    // Assigning an empty holder clears the code that was held.
    copy = empty;
    EXPECT_EQ(KelvorErrorCode(copy), ERR_NONE);
}

TEST(CErrorAutoThrowTest, HoldsACaughtException) {
    CErrorAutoThrow result;
    try {
        RaiseError(ERR_READ);
    } catch (const CKException& caught) {
        // The holder is declared outside the try block, so the code can still be read after the
        // caught exception is gone.
        result = CErrorAutoThrow(caught);
    }
    EXPECT_EQ(KelvorErrorCode(result), ERR_READ);
}

// The code of whatever a bridge catches: every kind of exception the
// library can meet.
TEST(ErrorBridgeTest, CaughtErrorCodeAnswersEachKindOfException) {
    // An exception carrying ERR_NONE is answered as ERR_BAD_PARAMETER, so a failure that was
    // raised does not read as success.
    const struct {
        const char* name;
        void (*raise)();
        KelvorErrorCode expected;
    } cases[] = {
        {"a raised code", [] { RaiseError(ERR_READ); }, ERR_READ},
        {"an exception raised with no code", [] { throw CKException(ERR_NONE); },
         ERR_BAD_PARAMETER},
        {"a failed allocation", [] { throw std::bad_alloc(); }, ERR_OUT_OF_MEMORY},
        {"anything else", [] { throw std::runtime_error("other"); }, ERR_BAD_PARAMETER},
    };
    for (const auto& c : cases) {
        KelvorErrorCode code = ERR_NONE;
        try {
            c.raise();
        } catch (...) {
            // Takes no argument and works on the exception being handled, so it has to be called
            // inside a catch block.
            code = CaughtErrorCode();
        }
        EXPECT_EQ(code, c.expected) << c.name;
    }
}

TEST(ErrorBridgeTest, RaiseIfErrorRaisesOnlyAFailure) {
    EXPECT_NO_THROW(RaiseIfError(ERR_NONE));
    EXPECT_EQ(CodeRaisedBy([] { RaiseIfError(ERR_BAD_FILE); }), ERR_BAD_FILE);
}

#ifndef NDEBUG
// GWQVX_STOP_ON_ERROR stops the process where the error is raised: at any
// code, or at the one it names; 0 or nothing lets every error through.
TEST(ErrorBridgeDeathTest, StopOnErrorStopsWhereTheErrorIsRaised) {
    // The statement of a death test runs in a child process, so the variable set there does not
    // reach this one.
    EXPECT_DEATH(
        {
            setenv("GWQVX_STOP_ON_ERROR", "1", 1);
            RaiseError(ERR_READ);
        },
        "error 202 raised");
    // Only the named code stops the process: ERR_READ, 202, is raised and caught as usual, then
    // ERR_BAD_FILE, 331, ends it.
    EXPECT_DEATH(
        {
            setenv("GWQVX_STOP_ON_ERROR", "331", 1);
            try {
                RaiseError(ERR_READ);
            } catch (const CKException&) {
            }
            RaiseError(ERR_BAD_FILE);
        },
        "error 331 raised");
    for (const char* off : {"0", ""}) {
        setenv("GWQVX_STOP_ON_ERROR", off, 1);
        EXPECT_EQ(CodeRaisedBy([] { RaiseError(ERR_READ); }), ERR_READ) << '"' << off << '"';
    }
    // The loop above set the variable in the test process itself, so it has to be removed for the
    // tests that follow.
    unsetenv("GWQVX_STOP_ON_ERROR");
}
#endif

} // namespace
