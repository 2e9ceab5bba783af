#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"

namespace rs {

namespace {

constexpr const char* kTag = "audio";

}  // namespace

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        RS_LOGW(kTag, "no audio device (%s): the game runs silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        RS_LOGW(kTag, "no audio device (%s): the game runs silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    m_device = true;
}

SdlAudio::~SdlAudio() {
    if (!m_device) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (m_music != nullptr) Mix_FreeMusic(m_music);
    for (auto& [file, c] : m_chunks) {
        if (c != nullptr) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
    m_state = MusicState::Playing;
    if (!m_device) return;
    Mix_HaltMusic();
    if (m_music != nullptr) Mix_FreeMusic(m_music);
    m_music = nullptr;
    std::vector<std::uint8_t> bytes;
    if (!readAsset(file, bytes) || bytes.empty()) {
        RS_LOGW(kTag, "cannot read music \"%s\" (%s)", file.c_str(), assetPath(file).c_str());
        return;
    }
    m_musicBytes.assign(bytes.begin(), bytes.end());
    SDL_RWops* rw = SDL_RWFromConstMem(m_musicBytes.data(), static_cast<int>(m_musicBytes.size()));
    m_music = rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (m_music == nullptr) {
        RS_LOGW(kTag, "cannot decode music \"%s\": %s", file.c_str(), Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        RS_LOGW(kTag, "cannot play music \"%s\": %s", file.c_str(), Mix_GetError());
    }
}

void SdlAudio::pauseMusic() {
    if (m_state == MusicState::Playing) m_state = MusicState::Paused;
    if (m_device) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (m_state == MusicState::Paused) m_state = MusicState::Playing;
    if (m_device) Mix_ResumeMusic();
}

void SdlAudio::stopMusic() {
    m_state = MusicState::Stopped;
    if (m_device) Mix_HaltMusic();
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    const auto it = m_chunks.find(file);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::vector<std::uint8_t> bytes;
    if (!readAsset(file, bytes) || bytes.empty()) {
        RS_LOGW(kTag, "cannot read sound \"%s\" (%s)", file.c_str(), assetPath(file).c_str());
    } else {
        // Mix_LoadWAV_RW decodes the whole sound now, so the bytes need not outlive the call.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        c = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (c == nullptr) {
            RS_LOGW(kTag, "cannot decode sound \"%s\": %s", file.c_str(), Mix_GetError());
        }
    }
    m_chunks.emplace(file, c);
    return c;
}

int SdlAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;
    if (!m_device) return 0;
    Mix_Chunk* c = chunk(file);
    if (c == nullptr) return 0;
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return 0;  // every channel busy
    const float g = std::clamp(std::isfinite(gain) ? gain : 1.0f, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
    const float p = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) return 0;
    return channel + 1;
}

void SdlAudio::pauseAllEffects() {
    if (m_device) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    if (m_device) Mix_Resume(-1);
}

}  // namespace rs
