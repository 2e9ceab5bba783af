/*
 * Decodes PNG data into 32-bit ARGB surfaces and keeps them by name. File loads and addImageData()
 * both pass through decode(), which checks the header, and adopt(), which gives the surface a
 * fresh serial and scans it for transparency; the results share one map. A file that fails gets an
 * entry that borrows the placeholder's surface, so code that frees surfaces must check the
 * placeholder flag first. imageSize() can answer from a file's header alone, without decoding.
 */
#include "engine/sdl/sdl_images.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include "engine/assets.h"
#include "engine/log.h"

namespace rs {

namespace {

constexpr const char* kTag = "images";

/// Owns libpng's state for one picture (the simplified API never prints: its errors and
/// warnings stay in `message`).
struct PngImage {
    png_image image{};
    // libpng rejects a png_image without this version; the zeroed rest makes png_image_free
    // harmless if reading never began.
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

SDL_Surface* makeCheckerboard() {
    const int side = static_cast<int>(kPlaceholderImageSize.width);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        // Squares of 8 pixels: (0,0) sums to 0 and is magenta, (8,0) to 1 and is black, (8,8) to 2
        // and is magenta again.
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
        // Placeholder entries share m_placeholder's surface, which is freed once after the loop.
        if (!picture.placeholder) SDL_FreeSurface(picture.surface);
    }
    SDL_FreeSurface(m_placeholder.surface);
}

// Takes ownership of argb, which must hold 32-bit pixels with alpha in the top byte. The scan
// stops at the first pixel that is not fully opaque: 0x80FF0000 has alpha 0x80 and ends it.
SdlImageCache::Picture SdlImageCache::adopt(SDL_Surface* argb) {
    Picture p;
    p.surface = argb;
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
    // decode() writes p only on success, so a failure below leaves the placeholder in it.
    Picture p = m_placeholder;
    std::string why;
    if (!readAssetFile(file, AssetKind::Picture, bytes, why) || bytes.empty()) {
        RS_LOGE(kTag, "cannot read picture \"%s\" (%s: %s): showing a placeholder", file.c_str(),
                assetFilePath(file).c_str(), why.empty() ? "empty" : why.c_str());
    } else {
        ++m_decodes;
        if (!decode(bytes, p, why)) {
            RS_LOGE(kTag, "cannot decode picture \"%s\" (%s): showing a placeholder", file.c_str(),
                    why.c_str());
        }
    }
    // Kept either way, so a bad picture is reported once.
    return m_pictures.emplace(file, p).first->second;
}

const SdlImageCache::Picture* SdlImageCache::find(std::string_view key) const {
    const auto it = m_pictures.find(key);
    return it != m_pictures.end() ? &it->second : nullptr;
}

bool SdlImageCache::decode(const std::vector<std::uint8_t>& bytes, Picture& out, std::string& why) {
    PixelSize size;
    if (!pngSize(bytes.data(), bytes.size(), size)) {
        why = "not a PNG picture";
        return false;
    }
    // The size comes from the header, before anything is allocated: a few kilobytes can claim
    // a picture of gigabytes.
    why = pictureSizeRefusal(size);
    if (!why.empty()) return false;
    PngImage png;
    if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
        why = png.image.message;
        return false;
    }
    // An ARGB8888 pixel is one 32-bit word: 0x80112233 lies in memory as 33 22 11 80 on a
    // little-endian machine, which is libpng's BGRA order.
    png.image.format = SDL_BYTEORDER == SDL_BIG_ENDIAN ? PNG_FORMAT_ARGB : PNG_FORMAT_BGRA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(png.image.width),
                                                    static_cast<int>(png.image.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        why = SDL_GetError();
        return false;
    }
    // libpng counts the stride in components, one byte each in this format, so SDL's pitch in
    // bytes fits as it is.
    if (png_image_finish_read(&png.image, nullptr, s->pixels, s->pitch, nullptr) == 0) {
        why = png.image.message;
        SDL_FreeSurface(s);
        return false;
    }
    out = adopt(s);
    return true;
}

Size SdlImageCache::imageSize(const std::string& file) {
    // Sized by the header, decoded when first drawn: a sprite is sized by its picture's base
    // before its scale may choose the class's variant, and that base need never be decoded.
    if (find(file) == nullptr) {
        // Reached only while the key has no picture, so a size from decoded pixels wins over a
        // header size stored earlier.
        if (const auto it = m_headerSizes.find(file); it != m_headerSizes.end()) return it->second;
        PixelSize size;
        if (pngFileSize(assetFilePath(file), size) && pictureSizeRefusal(size).empty()) {
            return m_headerSizes.emplace(file, size.size()).first->second;
        }
    }
    // Missing, not a PNG or too large: decoding reports it once and gives the placeholder.
    const Picture& p = picture(file);
    // Null only when the checkerboard itself could not be created.
    if (p.surface == nullptr) return kPlaceholderImageSize;
    return Size{static_cast<float>(p.surface->w), static_cast<float>(p.surface->h)};
}

bool SdlImageCache::addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    Picture p = m_placeholder;
    std::string why;
    if (!decode(bytes, p, why)) return false;  // the caller reports it
    const auto it = m_pictures.find(key);
    if (it != m_pictures.end()) {
        // Frees the old pixels, so surface pointers taken earlier must not be used after this; the
        // new serial tells drawing caches that the picture has changed.
        if (!it->second.placeholder) SDL_FreeSurface(it->second.surface);
        it->second = p;
    } else {
        m_pictures.emplace(key, p);
    }
    return true;
}

}  // namespace rs
