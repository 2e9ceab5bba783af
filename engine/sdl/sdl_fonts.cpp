/*
 * Opens TrueType fonts on demand, measures text and renders it to white pictures. Measuring and
 * rendering both go through font(), which reads a file's bytes once and then keeps one open handle
 * for each pixel size asked for. A failure to read or open is remembered for the whole file, so
 * later calls fall back at once without another log line: sizes come from the estimate and
 * renderText() returns nullptr.
 */
#include "engine/sdl/sdl_fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"

namespace rs {

namespace {

constexpr const char* kTag = "fonts";
constexpr int kMaxPixelSize = 1024;

int pixelSizeOf(float points) {
    // Rounds to the nearest whole size, halves upwards: 12.5 becomes 13, while 0.3 rounds to 0 and
    // is raised to 1.
    return std::clamp(static_cast<int>(std::lround(points)), 1, kMaxPixelSize);
}

}  // namespace

SdlFontCache::SdlFontCache() {
    m_ready = TTF_Init() == 0;
    if (!m_ready)
        RS_LOGE(kTag, "SDL_ttf cannot start (%s): text shows as placeholders", TTF_GetError());
}

SdlFontCache::~SdlFontCache() {
    for (auto& [file, data] : m_fonts) {
        // Handles are closed before TTF_Quit and while their bytes still exist, since the members
        // are destroyed only after this body.
        for (auto& [size, f] : data.sizes) TTF_CloseFont(f);
    }
    if (m_ready) TTF_Quit();
}

bool SdlFontCache::isMissing(const std::string& fontFile) const {
    const auto it = m_fonts.find(fontFile);
    return it != m_fonts.end() && it->second.missing;
}

TTF_Font* SdlFontCache::font(const std::string& fontFile, int pixelSize) {
    auto it = m_fonts.find(fontFile);
    if (it == m_fonts.end()) {
        // The entry goes in before the read, so a file that fails is remembered too.
        it = m_fonts.emplace(fontFile, FontData{}).first;
        FontData& data = it->second;
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (!m_ready) {
            why = "the font library did not start";
        } else if (readAsset(fontFile, AssetKind::Font, bytes, why) && bytes.empty()) {
            why = "empty";
        }
        if (!why.empty()) {
            data.missing = true;
            RS_LOGE(kTag, "cannot read font \"%s\" (%s: %s): its text shows as placeholders",
                    fontFile.c_str(), assetPath(fontFile).c_str(), why.c_str());
        } else {
            // Open handles read straight from this buffer, so it must not change again; map
            // entries stay put as others are added.
            data.bytes.assign(bytes.begin(), bytes.end());
        }
    }
    FontData& data = it->second;
    if (data.missing) return nullptr;
    const auto sized = data.sizes.find(pixelSize);
    if (sized != data.sizes.end()) return sized->second;
    SDL_RWops* rw = SDL_RWFromConstMem(data.bytes.data(), static_cast<int>(data.bytes.size()));
    // The 1 hands rw to SDL_ttf, which frees it even when opening fails.
    TTF_Font* f = rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (f == nullptr) {
        // One size that fails marks the file missing for every size, even those already open.
        data.missing = true;
        RS_LOGE(kTag, "cannot open font \"%s\" (%s): its text shows as placeholders",
                fontFile.c_str(), TTF_GetError());
        return nullptr;
    }
    data.sizes.emplace(pixelSize, f);
    return f;
}

Size SdlFontCache::textSize(const std::string& fontFile, float pointSize, const std::string& text) {
    const int px = pixelSizeOf(pointSize);
    TTF_Font* f = font(fontFile, px);
    if (f == nullptr) return m_estimate.textSize(fontFile, pointSize, text);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) {
        return m_estimate.textSize(fontFile, pointSize, text);
    }
    // Measured at a whole pixel size; scale to the fractional size asked for.
    const float k = pointSize / static_cast<float>(px);
    // At 12.4 points px is 12 and k about 1.033, so a measured width of 60 becomes 62.
    return Size{static_cast<float>(w) * k, static_cast<float>(std::max(h, TTF_FontHeight(f))) * k};
}

SDL_Surface* SdlFontCache::renderText(const std::string& fontFile, int pixelSize,
                                      const std::string& text, bool* refused) {
    // Cleared first, so a nullptr with this still false means empty text, an unusable font or
    // failed drawing.
    if (refused != nullptr) *refused = false;
    if (text.empty()) return nullptr;
    TTF_Font* f = font(fontFile, std::clamp(pixelSize, 1, kMaxPixelSize));
    if (f == nullptr) return nullptr;
    // Measured first: a long text at a large size would be a picture of gigabytes.
    int w = 0;
    int h = 0;
    const bool measured = TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0 && w >= 0 && h >= 0;
    const std::string refusal =
        measured ? pictureSizeRefusal(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))
                 : std::string("its size cannot be measured");
    if (!refusal.empty()) {
        RS_LOGE(kTag,
                "text picture in \"%s\" of %zu bytes at %d pixels is %s: showing a "
                "placeholder",
                fontFile.c_str(), text.size(), pixelSize, refusal.c_str());
        if (refused != nullptr) *refused = true;
        return nullptr;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (s == nullptr) {
        RS_LOGW(kTag, "cannot draw text in \"%s\": %s", fontFile.c_str(), TTF_GetError());
        return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return converted;
}

}  // namespace rs
