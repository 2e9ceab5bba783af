/*
 * Turns the caches' ARGB surfaces into tightly packed RGBA bytes. Picture lookups go through
 * pictureOf(), which may decode a file on first use, and both pictures and text are converted by
 * toRgba().
 */
#include "engine/sdl/sdl_pixel_sources.h"

#include <SDL.h>

#include <string>

#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"

namespace rs {

namespace {

const SdlImageCache::Picture& pictureOf(SdlImageCache& images, std::string_view key) {
    // Looks up by view first, so a string is built only for a key not yet in the cache.
    if (const SdlImageCache::Picture* p = images.find(key)) return *p;
    return images.picture(std::string(key));
}

/// The cache's ARGB words as RGBA bytes, rows packed.
void toRgba(const SDL_Surface& s, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 4);
    std::uint8_t* o = out.data();
    for (int y = 0; y < s.h; ++y) {
        // Rows are found by pitch, which may exceed w * 4.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            // 0x80112233 comes out as the bytes 11 22 33 80, whatever the machine's byte order.
            const Uint32 v = row[x];
            *o++ = static_cast<std::uint8_t>(v >> 16);
            *o++ = static_cast<std::uint8_t>(v >> 8);
            *o++ = static_cast<std::uint8_t>(v);
            *o++ = static_cast<std::uint8_t>(v >> 24);
        }
    }
}

}  // namespace

std::uint64_t SdlPictureSource::serial(std::string_view key) {
    return pictureOf(m_images, key).serial;
}

RgbaView SdlPictureSource::pixels(std::string_view key) {
    const SDL_Surface* s = pictureOf(m_images, key).surface;
    if (s == nullptr || s->format->format != SDL_PIXELFORMAT_ARGB8888) return {};
    // The view returned points into m_rgba, so the next successful pixels() call overwrites it.
    toRgba(*s, m_rgba);
    return RgbaView{m_rgba.data(), s->w, s->h, s->w * 4};
}

bool SdlTextSource::rasterise(std::string_view font, int pixelSize, std::string_view text,
                              RgbaImage& out) {
    // Empty text, an unusable font and a refused size all come back as nullptr here.
    SDL_Surface* s = m_fonts.renderText(std::string(font), pixelSize, std::string(text));
    if (s == nullptr) return false;
    const bool ok = s->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (ok) {
        toRgba(*s, out.pixels);
        out.width = s->w;
        out.height = s->h;
    }
    SDL_FreeSurface(s);
    return ok;
}

bool SdlTextSource::fontMissing(std::string_view font) {
    return m_fonts.isMissing(std::string(font));
}

}  // namespace rs
