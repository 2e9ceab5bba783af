#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"

struct SDL_Surface;

namespace rs {

/// Pictures decoded by libpng (whose quiet API never prints), once per file, and kept for the life
/// of the cache (so across scenes). Only PNG is decoded, and only within kMaxPictureSide and
/// kMaxPicturePixels, read from the header before decoding. A picture that is missing, cannot be
/// decoded or is too large logs one error naming the file and is replaced by a visible 64 x 64
/// magenta and black checkerboard.
class SdlImageCache : public ImageInfo {
public:
    struct Picture {
        SDL_Surface* surface = nullptr;  // 32-bit ARGB, owned by the cache
        /// Changes whenever the pixels under a key change (drawing caches key on it).
        std::uint64_t serial = 0;
        bool placeholder = false;
        /// Every pixel fully opaque (drawing may then skip blending).
        bool opaque = false;
    };

    SdlImageCache();
    ~SdlImageCache() override;
    SdlImageCache(const SdlImageCache&) = delete;
    SdlImageCache& operator=(const SdlImageCache&) = delete;

    Size imageSize(const std::string& file) override;
    bool addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) override;

    /// The picture for a file name or addImageData key, decoded on first use.
    const Picture& picture(const std::string& file);
    /// The picture under `key` when it has been asked for before; nullptr when not.
    const Picture* find(std::string_view key) const;
    /// The checkerboard shown for missing pictures and fonts.
    const Picture& placeholder() const { return m_placeholder; }
    /// Files decoded from disk so far (each at most once).
    int decodeCount() const { return m_decodes; }

private:
    Picture adopt(SDL_Surface* decoded);
    /// Decodes PNG bytes within the size limits; false with the reason otherwise.
    bool decode(const std::vector<std::uint8_t>& bytes, Picture& out, std::string& why);

    std::map<std::string, Picture, std::less<>> m_pictures;
    // Sizes read from headers, of pictures not decoded yet.
    std::map<std::string, Size, std::less<>> m_headerSizes;
    Picture m_placeholder;
    std::uint64_t m_nextSerial = 1;
    int m_decodes = 0;
};

}  // namespace rs
