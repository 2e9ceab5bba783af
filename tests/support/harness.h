#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/announcer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/settings.h"

namespace rs::testing {

/// Keeps every log line for the test to read.
class LogCapture : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string tag;
        std::string message;
    };
    LogCapture();
    ~LogCapture() override;
    void write(LogLevel level, std::string_view tag, std::string_view message) override;
    const std::vector<Line>& lines() const { return m_lines; }
    /// Lines whose message contains `text`.
    int count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    /// Messages exactly equal to `text`.
    int countExact(std::string_view text) const;
    void clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
    LogSink* m_previous;
    LogLevel m_previousLevel;
};

struct HarnessOptions {
    int surfaceWidth = 1080;
    int surfaceHeight = 1920;
    /// Values the settings store starts with, as a previous run would have left them.
    std::map<std::string, int> settings;
    std::string assetDir = ROWSHIFT_ASSET_DIR;
    /// When set, the director's store comes from here instead (a real file, say); `settings`
    /// is then not used and Harness::settings() is not available.
    std::function<std::unique_ptr<Settings>()> store;
};

/// A headless director: recording audio, in-memory settings, a null renderer that still walks the
/// scene, picture sizes read from the real assets' PNG headers, frames of exactly 1/60 s, touches
/// in surface pixels. One harness at a time; its destructor drops every scene.
class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    Harness(int surfaceWidth, int surfaceHeight);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director& director() { return Director::get(); }
    /// Steps `n` frames of exactly the animation interval.
    void frames(int n = 1);
    /// Steps the frames that make up `seconds` (rounded to whole frames).
    void seconds(float seconds);

    // Touches and keys; positions are surface pixels, origin top left.
    void down(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void up(float x, float y, int id = 0);
    void cancel(float x, float y, int id = 0);
    void key(int code);
    /// The surface pixel of a scene point (design units, origin bottom left).
    Vec2 pixelOf(Vec2 scenePoint) const;
    /// down at `from`, one move to `to`, a frame, up at `to` (scene points).
    void swipe(Vec2 from, Vec2 to, int id = 0);
    /// A touch down and up at a scene point, with a frame between.
    void tap(Vec2 scenePoint, int id = 0);

    RecordingAudio& audio() { return *m_audio; }
    /// The lines the game said.
    RecordingAnnouncer& announcer() { return *m_announcer; }
    /// The in-memory store (not with HarnessOptions::store).
    MemorySettings& settings() { return *m_settings; }
    NullRenderer& renderer() { return *m_renderer; }
    PngHeaderImageInfo& images() { return *m_images; }
    LogCapture& log() { return m_log; }

private:
    LogCapture m_log;
    RecordingAudio* m_audio = nullptr;
    RecordingAnnouncer* m_announcer = nullptr;
    MemorySettings* m_settings = nullptr;
    NullRenderer* m_renderer = nullptr;
    PngHeaderImageInfo* m_images = nullptr;
};

}  // namespace rs::testing
