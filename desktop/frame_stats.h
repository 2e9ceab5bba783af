#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace rs::desktop {

/// Frame times of the window's loop, summed over stretches of a few seconds: for the frame-rate
/// figure on screen and the statistics at debug level.
class FrameStats {
public:
    explicit FrameStats(double reportSeconds = 5.0, double figureSeconds = 0.5)
        : m_reportSeconds(reportSeconds), m_figureSeconds(figureSeconds) {}

    /// One frame: `frameSeconds` since the previous one began, `workSeconds` of it spent on the
    /// frame itself (events, game, drawing), not waiting.
    void add(double frameSeconds, double workSeconds) {
        ++m_frames;
        m_time += frameSeconds;
        m_work += workSeconds;
        m_longest = std::max(m_longest, frameSeconds);
        m_mostWork = std::max(m_mostWork, workSeconds);
        ++m_figureFrames;
        m_figureTime += frameSeconds;
        if (m_figureTime >= m_figureSeconds) {
            m_fps = static_cast<double>(m_figureFrames) / m_figureTime;
            m_figureFrames = 0;
            m_figureTime = 0;
            m_figureChanged = true;
        }
    }

    /// True once a stretch is complete: report() then says what it held and starts the next.
    bool reportDue() const { return m_time >= m_reportSeconds; }
    std::string report() {
        char line[200];
        const double n = std::max<double>(1, static_cast<double>(m_frames));
        std::snprintf(line, sizeof line,
                      "%d frames in %.1f s: %.1f fps, frame %.2f ms on average (longest %.2f "
                      "ms), work %.2f ms on average (most %.2f ms)",
                      m_frames, m_time, m_time > 0 ? m_frames / m_time : 0.0, 1000 * m_time / n,
                      1000 * m_longest, 1000 * m_work / n, 1000 * m_mostWork);
        m_frames = 0;
        m_time = m_work = m_longest = m_mostWork = 0;
        return line;
    }

    /// The figure on screen, e.g. "60 fps", new every `figureSeconds`; empty before the first.
    std::string figure() const {
        if (m_fps <= 0) return {};
        char text[32];
        std::snprintf(text, sizeof text, "%.0f fps", m_fps);
        return text;
    }
    /// True once after each new figure.
    bool takeFigureChanged() {
        const bool changed = m_figureChanged;
        m_figureChanged = false;
        return changed;
    }

private:
    double m_reportSeconds;
    double m_figureSeconds;
    int m_frames = 0;
    double m_time = 0;
    double m_work = 0;
    double m_longest = 0;
    double m_mostWork = 0;
    int m_figureFrames = 0;
    double m_figureTime = 0;
    double m_fps = 0;
    bool m_figureChanged = false;
};

}  // namespace rs::desktop
