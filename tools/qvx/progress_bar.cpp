/*
 * Draws one percentage bar for a read and then for the write that follows, restarting the line
 * with a carriage return. Only a read total of at least kLargeFile lets UpdateWrite draw, so a
 * small file shows nothing in either phase. End resets this state for the next file.
 */
#include "tools/qvx/progress_bar.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 40;
const char kWriting[] = "writing";

} // namespace

void CProgressBar::Update(uint32_t current, uint32_t total) {
    if (!m_enabled || total < kLargeFile) {
        return;
    }
    m_large = true;
    // The clamp holds the result at 100 percent, so the count of blanks in Draw cannot go
    // negative.
    const uint64_t reached = current < total ? current : total;
    Draw(int(reached * 100 / total));
}

void CProgressBar::UpdateWrite(uint32_t done, uint32_t total) {
    if (!m_enabled || !m_large || total == 0) {
        return;
    }
    if (m_label != kWriting) {
        m_label = kWriting;
        // No real percentage equals -1, so the next Draw repaints with the new label even at an
        // unchanged figure.
        m_percent = -1;
    }
    Draw(int(uint64_t(done < total ? done : total) * 100 / total));
}

void CProgressBar::Draw(int percent) {
    if (percent == m_percent) {
        return;
    }
    m_percent = percent;
    const int filled = percent * kBarWidth / 100;
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    m_out << "\r" << m_label << " [" << std::string(size_t(filled), '#')
          << std::string(size_t(kBarWidth - filled), ' ') << "] " << number << std::flush;
    m_drawn = true;
}

void CProgressBar::End() {
    if (m_drawn) {
        m_out << '\n' << std::flush;
    }
    m_drawn = false;
    m_large = false;
    m_percent = -1;
    m_label = "reading";
}
