#include "tools/qvx/progress_bar.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 40;

} // namespace

void CProgressBar::Update(uint32_t current, uint32_t total) {
    if (!m_enabled || total < kLargeFile) {
        return;
    }
    const uint64_t reached = current < total ? current : total;
    const int percent = int(reached * 100 / total);
    if (percent == m_percent) {
        return;
    }
    m_percent = percent;
    const int filled = percent * kBarWidth / 100;
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    m_out << "\rreading [" << std::string(size_t(filled), '#')
          << std::string(size_t(kBarWidth - filled), ' ') << "] " << number << std::flush;
    m_drawn = true;
}

void CProgressBar::End() {
    if (m_drawn) {
        m_out << '\n' << std::flush;
    }
    m_drawn = false;
    m_percent = -1;
}
