/*
 * Keeps a running record of audio calls and a small model of the music state, then passes each
 * request on to the inner player if there is one. Every recorded call ends in trim(), so the
 * record stays bounded, and takeNewEffects() reads it through a cursor that trim() has to move
 * along.
 */
#include "engine/audio.h"

namespace rs {

RecordingAudio::RecordingAudio(std::unique_ptr<Audio> inner) : m_inner(std::move(inner)) {}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    m_calls.push_back(Call::PlayMusic);
    trim();
    m_musicFile = file;
    m_musicLoop = loop;
    m_state = MusicState::Playing;
    if (m_inner) m_inner->playMusic(file, loop);
}

void RecordingAudio::pauseMusic() {
    m_calls.push_back(Call::PauseMusic);
    trim();
    // Only playing music can be paused, and only paused music resumed, so a resume after a stop
    // leaves the state Stopped.
    if (m_state == MusicState::Playing) m_state = MusicState::Paused;
    if (m_inner) m_inner->pauseMusic();
}

void RecordingAudio::resumeMusic() {
    m_calls.push_back(Call::ResumeMusic);
    trim();
    if (m_state == MusicState::Paused) m_state = MusicState::Playing;
    if (m_inner) m_inner->resumeMusic();
}

void RecordingAudio::stopMusic() {
    m_calls.push_back(Call::StopMusic);
    trim();
    m_state = MusicState::Stopped;
    if (m_inner) m_inner->stopMusic();
}

int RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                               float gain) {
    m_calls.push_back(Call::PlayEffect);
    m_effects.push_back(Effect{file, loop, pitch, pan, gain});
    trim();
    const int id = m_nextId++;
    if (m_inner) m_inner->playEffect(file, loop, pitch, pan, gain);
    return id;
}

void RecordingAudio::pauseAllEffects() {
    m_calls.push_back(Call::PauseEffects);
    trim();
    m_effectsPaused = true;
    if (m_inner) m_inner->pauseAllEffects();
}

void RecordingAudio::resumeAllEffects() {
    m_calls.push_back(Call::ResumeEffects);
    trim();
    m_effectsPaused = false;
    if (m_inner) m_inner->resumeAllEffects();
}

void RecordingAudio::trim() {
    // A long session records without end: drop the oldest half once the record is full.
    if (m_calls.size() > kKeptRecords) {
        m_calls.erase(m_calls.begin(), m_calls.begin() + kKeptRecords / 2);
    }
    if (m_effects.size() > kKeptRecords) {
        const std::size_t drop = kKeptRecords / 2;
        m_effects.erase(m_effects.begin(), m_effects.begin() + static_cast<std::ptrdiff_t>(drop));
        // The cursor shifts with the entries: at 65537 effects 32768 are dropped, so a cursor of
        // 40000 becomes 7232, while one of 100 becomes 0 and the untaken effects among those
        // dropped are not reported.
        m_taken = m_taken > drop ? m_taken - drop : 0;
    }
}

std::vector<std::string> RecordingAudio::takeNewEffects() {
    std::vector<std::string> files;
    for (; m_taken < m_effects.size(); ++m_taken) files.push_back(m_effects[m_taken].file);
    return files;
}

// Empties only the records. The music state, the paused flag and the id count go on as they were.
void RecordingAudio::clear() {
    m_effects.clear();
    m_calls.clear();
    m_taken = 0;
}

}  // namespace rs
