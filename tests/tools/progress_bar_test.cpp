// The progress bar: drawn only for large files when asked, redrawn when
// the percentage changes, its line ended once.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/qvx/progress_bar.h"

namespace {

constexpr uint32_t kLarge = CProgressBar::kLargeFile;

std::string Bar(int filled, const char* percent, const char* label = "reading") {
    return "\r" + std::string(label) + " [" + std::string(size_t(filled), '#') +
           std::string(size_t(40 - filled), ' ') + "] " + percent;
}

TEST(ProgressBar, DrawsLargeReadsInPlaceAndEndsItsLine) {
    std::ostringstream out;
    {
        CProgressBar bar(out, true);
        bar.Update(0, 100); // the reader's first report, before it knows the length
        bar.Update(0, kLarge);
        bar.Update(kLarge / 2, kLarge);
        bar.Update(kLarge / 2 + 1, kLarge); // the same percentage: not drawn again
        bar.Update(kLarge, kLarge);
        bar.End();
        bar.End();
    }
    EXPECT_EQ(out.str(), Bar(0, "  0%") + Bar(20, " 50%") + Bar(40, "100%") + "\n");
}

// The bar goes on over the writing of the output, on the same line; a
// small read's write draws none.
TEST(ProgressBar, CoversTheWrite) {
    std::ostringstream out;
    {
        CProgressBar bar(out, true);
        bar.Update(kLarge, kLarge);
        bar.UpdateWrite(1, 4);
        bar.UpdateWrite(4, 4);
        bar.End();
        CProgressBar small(out, true);
        small.Update(1, 100);
        small.UpdateWrite(1, 2);
    }
    EXPECT_EQ(out.str(),
              Bar(40, "100%") + Bar(10, " 25%", "writing") + Bar(40, "100%", "writing") + "\n");
}

TEST(ProgressBar, SmallFilesAndOtherStreamsGetNoBar) {
    std::ostringstream out;
    {
        CProgressBar small(out, true);
        small.Update(1, kLarge - 1);
        CProgressBar disabled(out, false);
        disabled.Update(1, kLarge);
    }
    EXPECT_EQ(out.str(), "");
}

// A read that fails halfway still ends the line before the failure is
// written.
TEST(ProgressBar, AnUnfinishedBarEndsItsLineWhenItGoes) {
    std::ostringstream out;
    {
        CProgressBar bar(out, true);
        bar.Update(kLarge / 4, kLarge);
    }
    EXPECT_EQ(out.str(), Bar(10, " 25%") + "\n");
}

} // namespace
