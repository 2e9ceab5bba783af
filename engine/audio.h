#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rs {

enum class MusicState { Stopped, Playing, Paused };

/// Background music and sound effects.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual MusicState musicState() const = 0;
    /// Returns an effect id (0 when nothing could be played).
    virtual int playEffect(const std::string& file, bool loop, float pitch, float pan,
                           float gain) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
};

/// Records every call (the newest 65536 of each kind at least) and keeps the music state;
/// forwards to `inner` when one is given.
class RecordingAudio : public Audio {
public:
    struct Effect {
        std::string file;
        bool loop;
        float pitch;
        float pan;
        float gain;
    };
    enum class Call {
        PlayMusic,
        PauseMusic,
        ResumeMusic,
        StopMusic,
        PlayEffect,
        PauseEffects,
        ResumeEffects
    };

    explicit RecordingAudio(std::unique_ptr<Audio> inner = nullptr);

    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    /// What `inner` says plays, when there is one.
    MusicState musicState() const override { return m_inner ? m_inner->musicState() : m_state; }
    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    const std::string& musicFile() const { return m_musicFile; }
    bool musicLoops() const { return m_musicLoop; }
    bool effectsPaused() const { return m_effectsPaused; }
    /// Every effect started, in order.
    const std::vector<Effect>& effects() const { return m_effects; }
    /// File names of the effects started since the last call, in order.
    std::vector<std::string> takeNewEffects();
    const std::vector<Call>& calls() const { return m_calls; }
    void clear();

    static constexpr std::size_t kKeptRecords = 65536;

private:
    void trim();
    std::unique_ptr<Audio> m_inner;
    MusicState m_state = MusicState::Stopped;
    std::string m_musicFile;
    bool m_musicLoop = false;
    bool m_effectsPaused = false;
    std::vector<Effect> m_effects;
    std::size_t m_taken = 0;
    std::vector<Call> m_calls;
    int m_nextId = 1;
};

}  // namespace rs
