#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/pixels.h"
#include "engine/resources.h"

namespace rs::web {

/// Decoded pixels, 8-bit RGBA, rows top first, colours not premultiplied.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// Changes whenever the pixels under a name change (textures key on it).
    std::uint64_t serial = 0;
    bool placeholder = false;
};

/// Pictures decoded with stb_image, once per file, and kept for the life of the cache. A picture
/// that cannot be decoded logs one error naming the file and shows as a 64 x 64 magenta and
/// black checkerboard. A file that is not there at all (its download failed, which the page's
/// loader has already reported) gets the same checkerboard without a second line.
///
/// A picture the page is still fetching (`expect`) is sized by the size the page gave and
/// draws as nothing, until `arrived` says its file is there or is never coming.
class StbPictures : public ImageInfo, public PictureSource {
public:
    StbPictures();
    Size imageSize(const std::string& file) override;
    bool addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) override;
    // For the GL renderer.
    std::uint64_t serial(std::string_view key) override;
    RgbaView pixels(std::string_view key) override;
    const RgbaPicture& picture(const std::string& file);
    const RgbaPicture& placeholder() const { return m_placeholder; }
    int decodeCount() const { return m_decodes; }
    void expect(const std::string& file, Size size);
    void arrived(const std::string& file);

private:
    bool decode(const std::vector<std::uint8_t>& bytes, RgbaPicture& out);
    std::map<std::string, RgbaPicture, std::less<>> m_pictures;
    // Sizes read from headers, of pictures not decoded yet.
    std::map<std::string, Size, std::less<>> m_headerSizes;
    // Pictures on their way, by the size the page knows them by.
    std::map<std::string, Size, std::less<>> m_expected;
    RgbaPicture m_placeholder;
    RgbaPicture m_coming;
    std::uint64_t m_nextSerial = 1;
    int m_decodes = 0;
};

/// True when the named asset is there at all (downloaded), readable or not.
bool assetExists(const std::string& name);

}  // namespace rs::web
