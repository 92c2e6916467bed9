// A progress bar for long reads, drawn on one terminal line and redrawn in
// place as the read goes on.
#pragma once

#include <cstdint>
#include <ostream>

class CProgressBar {
public:
    // Files below this size are read too quickly for a bar to help.
    static constexpr uint32_t kLargeFile = 4u << 20;

    // Draws on `out` only when `enabled` (the caller's check that `out` is
    // a terminal) and the total reported is at least kLargeFile bytes.
    CProgressBar(std::ostream& out, bool enabled) : m_out(out), m_enabled(enabled) {}
    ~CProgressBar() { End(); }
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    // The read has reached `current` of `total`; redraws when the shown
    // percentage changes.
    void Update(uint32_t current, uint32_t total);
    // The file's bitmap is being written: `done` of `total` rows. Drawn as
    // "writing" on the same line when the read was drawn.
    void UpdateWrite(uint32_t done, uint32_t total);
    // Ends the bar's line, if one was drawn, so that what follows starts
    // on a line of its own; later updates draw a new bar.
    void End();

private:
    std::ostream& m_out;
    bool m_enabled;
    bool m_drawn = false;
    bool m_large = false; // a read of kLargeFile bytes or more was reported
    int m_percent = -1;
    const char* m_label = "reading";

    void Draw(int percent);
};
