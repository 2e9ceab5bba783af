#include "engine/sdl/sdl_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets.h"
#include "engine/log.h"

namespace rs {

namespace {

constexpr const char* kTag = "images";

SDL_Surface* toArgb(SDL_Surface* decoded) {
    if (decoded == nullptr) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return converted;
}

SDL_Surface* makeCheckerboard() {
    const int side = static_cast<int>(kPlaceholderImageSize.width);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < side; ++x) row[x] = ((x / 8 + y / 8) % 2 == 0) ? magenta : black;
    }
    return s;
}

}  // namespace

SdlImageCache::SdlImageCache() {
    IMG_Init(IMG_INIT_PNG);
    m_placeholder.surface = makeCheckerboard();
    m_placeholder.serial = m_nextSerial++;
    m_placeholder.placeholder = true;
    m_placeholder.opaque = true;
}

SdlImageCache::~SdlImageCache() {
    for (auto& [key, picture] : m_pictures) {
        if (!picture.placeholder) SDL_FreeSurface(picture.surface);
    }
    SDL_FreeSurface(m_placeholder.surface);
}

SdlImageCache::Picture SdlImageCache::adopt(SDL_Surface* decoded) {
    Picture p;
    p.surface = toArgb(decoded);
    if (p.surface == nullptr) return m_placeholder;
    p.serial = m_nextSerial++;
    p.opaque = true;
    for (int y = 0; y < p.surface->h && p.opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(p.surface->pixels) + y * p.surface->pitch);
        for (int x = 0; x < p.surface->w; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                p.opaque = false;
                break;
            }
        }
    }
    return p;
}

const SdlImageCache::Picture& SdlImageCache::picture(const std::string& file) {
    const auto it = m_pictures.find(file);
    if (it != m_pictures.end()) return it->second;

    std::vector<std::uint8_t> bytes;
    Picture p = m_placeholder;
    if (!readAsset(file, bytes) || bytes.empty()) {
        RS_LOGE(kTag, "cannot read picture \"%s\" (%s): showing a placeholder", file.c_str(),
                assetPath(file).c_str());
    } else {
        ++m_decodes;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        p = adopt(rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr);
        if (p.placeholder) {
            RS_LOGE(kTag, "cannot decode picture \"%s\" (%s): showing a placeholder", file.c_str(),
                    IMG_GetError());
        }
    }
    // Kept either way, so a bad picture is reported once.
    return m_pictures.emplace(file, p).first->second;
}

const SdlImageCache::Picture* SdlImageCache::find(std::string_view key) const {
    const auto it = m_pictures.find(key);
    return it != m_pictures.end() ? &it->second : nullptr;
}

Size SdlImageCache::imageSize(const std::string& file) {
    const Picture& p = picture(file);
    if (p.surface == nullptr) return kPlaceholderImageSize;
    return Size{static_cast<float>(p.surface->w), static_cast<float>(p.surface->h)};
}

bool SdlImageCache::addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(SDL_MAX_SINT32)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Picture p = adopt(rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr);
    if (p.placeholder) return false;  // the caller reports it
    const auto it = m_pictures.find(key);
    if (it != m_pictures.end()) {
        if (!it->second.placeholder) SDL_FreeSurface(it->second.surface);
        it->second = p;
    } else {
        m_pictures.emplace(key, p);
    }
    return true;
}

}  // namespace rs
