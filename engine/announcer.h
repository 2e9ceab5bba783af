#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rs {

/// Where the game's spoken lines go: a screen reader's polite live region on the web. A line
/// says what the player cannot see (where the focus is, what a move did); it never steers play.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(std::string_view text) = 0;
};

/// No screen reader: each line is a log line at debug level.
class LogAnnouncer : public Announcer {
public:
    void announce(std::string_view text) override;
};

/// Keeps every line, for tests.
class RecordingAnnouncer : public Announcer {
public:
    void announce(std::string_view text) override { m_lines.emplace_back(text); }
    /// The lines announced since the previous take.
    std::vector<std::string> take() { return std::exchange(m_lines, {}); }

private:
    std::vector<std::string> m_lines;
};

}  // namespace rs
