#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/sdl/peak_limiter.h"

// SDL_mixer decodes MP3 through libmpg123 and never asks it to be quiet, so a damaged stream
// gets the decoder's own lines on standard error, besides ours. Its handles are all made here
// first: this definition comes before the library's in the symbol search (SDL_mixer links
// libmpg123 itself), makes the handle with the library's own, and sets it quiet.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
    using New = mpg123_handle* (*)(const char*, int*);
    static const auto made = reinterpret_cast<New>(::dlsym(RTLD_NEXT, "mpg123_new"));
    if (made == nullptr) {
        if (error != nullptr) *error = MPG123_ERR;
        return nullptr;
    }
    mpg123_handle* handle = made(decoder, error);
    if (handle != nullptr) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return handle;
}

namespace rs {

namespace {

constexpr const char* kTag = "audio";
constexpr int kRate = 44100;
/// The music and every effect channel: each voice gets an equal share of full scale, so even
/// all of them at full scale together cannot clip inside the mixer.
constexpr int kVoices = SdlAudio::kEffectChannels + 1;
constexpr int kVoiceVolume = MIX_MAX_VOLUME / kVoices;
/// After the mix, one voice at full scale comes out at 0.6 of full scale (-4.4 dB): room for
/// an effect over the music before the limiter has to act.
constexpr float kMakeup = 0.6f * static_cast<float>(MIX_MAX_VOLUME) / kVoiceVolume;
/// Nothing leaves the mix above -1 dBFS.
constexpr float kCeiling = 0.891f;

/// Reads a sound or music file: "" when it is there and not empty, else why not, with its path.
std::string readSound(const std::string& file, AssetKind kind, std::vector<std::uint8_t>& bytes) {
    std::string why;
    if (readAsset(file, kind, bytes, why) && bytes.empty()) why = "empty";
    return why.empty() ? why : assetPath(file) + ": " + why;
}

// ALSA writes its own complaints to standard error when it finds no sound card, eight lines
// before SDL gives up on it. Its error handler is set through the library SDL itself loads
// (kept loaded for the life of the process, so the handler stays in place).
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsaErrors() {
#ifdef __linux__
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto* set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set == nullptr) return;
    set(&ignoreAlsaError);
#endif
}

}  // namespace

SdlAudio::SdlAudio() {
    quietAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        RS_LOGW(kTag, "no audio device (%s): the game runs silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Floating point, so the mix has room above full scale until the limiter.
    if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, 1024) != 0) {
        RS_LOGW(kTag, "no audio device (%s): the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int rate = kRate;
    Uint16 format = AUDIO_F32SYS;
    int channels = 2;
    Mix_QuerySpec(&rate, &format, &channels);
    m_channels = std::max(channels, 1);
    Mix_AllocateChannels(kEffectChannels);
    Mix_VolumeMusic(kVoiceVolume);
    if (format == AUDIO_F32SYS) {
        m_limiter = std::make_unique<PeakLimiter>(kMakeup, kCeiling, rate);
        Mix_SetPostMix(&SdlAudio::postMix, this);
    } else {
        RS_LOGW(kTag, "the mixer does not mix in floating point: sound is quieter");
    }
    m_device = true;
}

void SdlAudio::postMix(void* self, std::uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const auto frames = static_cast<std::size_t>(bytes) /
                        (sizeof(float) * static_cast<std::size_t>(audio->m_channels));
    audio->m_limiter->process(reinterpret_cast<float*>(stream), frames, audio->m_channels);
    {
        std::lock_guard<std::mutex> lock(audio->m_mixMutex);
        audio->m_report.frames += frames;
        audio->m_report.peakIn = audio->m_limiter->peakIn();
        audio->m_report.lowestGain = audio->m_limiter->lowestGain();
    }
    audio->m_mixed.notify_all();
}

SdlAudio::MixReport SdlAudio::mixReport() const {
    std::lock_guard<std::mutex> lock(m_mixMutex);
    return m_report;
}

bool SdlAudio::waitUntilMixed(std::uint64_t frames) {
    if (!m_device || m_limiter == nullptr) return false;
    std::unique_lock<std::mutex> lock(m_mixMutex);
    m_mixed.wait(lock, [&] { return m_report.frames >= frames; });
    return true;
}

SdlAudio::~SdlAudio() {
    if (!m_device) return;
    Mix_SetPostMix(nullptr, nullptr);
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
    if (!m_device) {
        m_state = MusicState::Playing;
        return;
    }
    m_state = startMusic(file, loop) ? MusicState::Playing : MusicState::Stopped;
}

bool SdlAudio::startMusic(const std::string& file, bool loop) {
    Mix_HaltMusic();
    if (m_music != nullptr) Mix_FreeMusic(m_music);
    m_music = nullptr;
    std::vector<std::uint8_t> bytes;
    if (const std::string why = readSound(file, AssetKind::Music, bytes); !why.empty()) {
        RS_LOGW(kTag, "cannot read music \"%s\" (%s)", file.c_str(), why.c_str());
        return false;
    }
    // The decoder prints its own warning for a truncated stream: say it once, ourselves.
    if (const std::string why = mp3Truncation(bytes); !why.empty()) {
        RS_LOGW(kTag, "cannot decode music \"%s\": %s", file.c_str(), why.c_str());
        return false;
    }
    m_musicBytes.assign(bytes.begin(), bytes.end());
    SDL_RWops* rw = SDL_RWFromConstMem(m_musicBytes.data(), static_cast<int>(m_musicBytes.size()));
    m_music = rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (m_music == nullptr) {
        RS_LOGW(kTag, "cannot decode music \"%s\": %s", file.c_str(), Mix_GetError());
        return false;
    }
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        RS_LOGW(kTag, "cannot play music \"%s\": %s", file.c_str(), Mix_GetError());
        return false;
    }
    return true;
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
    if (const std::string unread = readSound(file, AssetKind::Sound, bytes); !unread.empty()) {
        RS_LOGW(kTag, "cannot read sound \"%s\" (%s)", file.c_str(), unread.c_str());
    } else if (const std::string why = mp3Truncation(bytes); !why.empty()) {
        RS_LOGW(kTag, "cannot decode sound \"%s\": %s", file.c_str(), why.c_str());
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
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        // Every channel busy: the newest sound matters more than the tail of the oldest.
        channel = Mix_GroupOldest(-1);
        if (channel < 0) return 0;
        Mix_HaltChannel(channel);
    }
    const float g = std::clamp(std::isfinite(gain) ? gain : 1.0f, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(g * kVoiceVolume)));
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

namespace {

bool startsWith(const std::vector<std::uint8_t>& b, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

/// Where an MP3's first frame starts: after its ID3v2 tag, if it has one.
std::size_t mp3FrameStart(const std::vector<std::uint8_t>& b) {
    if (!startsWith(b, 0, "ID3") || b.size() < 10) return 0;
    // The tag's size: four 7-bit bytes, after the 10-byte tag header.
    return 10 + ((std::size_t{b[6]} & 0x7F) << 21 | (std::size_t{b[7]} & 0x7F) << 14 |
                 (std::size_t{b[8]} & 0x7F) << 7 | (std::size_t{b[9]} & 0x7F));
}

/// The header of an MP3 (an ID3v2 tag, then a frame), Ogg or WAV stream.
bool looksLikeMusic(const std::vector<std::uint8_t>& b) {
    if (startsWith(b, 0, "OggS")) return true;
    if (startsWith(b, 0, "RIFF") && startsWith(b, 8, "WAVE")) return true;
    const std::size_t at = mp3FrameStart(b);
    // An MPEG audio frame: eleven sync bits, a layer, and a bit rate and sample rate that exist.
    if (b.size() < at + 4 || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return false;
    const int version = (b[at + 1] >> 3) & 3;
    const int layer = (b[at + 1] >> 1) & 3;
    const int bitrate = b[at + 2] >> 4;
    const int rate = (b[at + 2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3;
}

std::uint32_t bigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]};
}

}  // namespace

std::string mp3Truncation(const std::vector<std::uint8_t>& b) {
    const std::size_t at = mp3FrameStart(b);
    if (b.size() < at + 4 || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return {};
    // The Xing or Info tag sits in the first frame, after its side information, whose size
    // depends on the MPEG version and on mono or not.
    const bool mpeg1 = ((b[at + 1] >> 3) & 3) == 3;
    const bool mono = (b[at + 3] >> 6) == 3;
    const std::size_t tag = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (b.size() < tag + 8 || (!startsWith(b, tag, "Xing") && !startsWith(b, tag, "Info"))) {
        return {};
    }
    const std::uint32_t flags = bigEndian32(b, tag + 4);
    if ((flags & 2) == 0) return {};
    const std::size_t field = tag + 8 + ((flags & 1) != 0 ? 4 : 0);
    if (b.size() < field + 4) return "cut short inside its first frame";
    const std::uint64_t declared = bigEndian32(b, field);
    const std::uint64_t have = b.size() - at;
    // The decoder's own tolerance is 1%; within it, it says nothing either.
    if (have * 100 >= declared * 99) return {};
    return "cut short: " + std::to_string(have) + " of its " + std::to_string(declared) + " bytes";
}

void SilentAudio::playMusic(const std::string& file, bool /*loop*/) {
    m_state = MusicState::Stopped;
    std::vector<std::uint8_t> bytes;
    if (const std::string unread = readSound(file, AssetKind::Music, bytes); !unread.empty()) {
        RS_LOGW(kTag, "cannot read music \"%s\" (%s)", file.c_str(), unread.c_str());
    } else if (!looksLikeMusic(bytes)) {
        RS_LOGW(kTag, "cannot decode music \"%s\": not an MP3, Ogg or WAV stream", file.c_str());
    } else if (const std::string why = mp3Truncation(bytes); !why.empty()) {
        RS_LOGW(kTag, "cannot decode music \"%s\": %s", file.c_str(), why.c_str());
    } else {
        m_state = MusicState::Playing;
    }
}

void SilentAudio::pauseMusic() {
    if (m_state == MusicState::Playing) m_state = MusicState::Paused;
}

void SilentAudio::resumeMusic() {
    if (m_state == MusicState::Paused) m_state = MusicState::Playing;
}

}  // namespace rs
