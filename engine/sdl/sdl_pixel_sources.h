#pragma once

#include <string_view>
#include <vector>

#include "engine/pixels.h"

namespace rs {

class SdlFontCache;
class SdlImageCache;

/// Pictures decoded by the picture cache (libpng, so each file is decoded once
/// whichever renderer draws it), handed out as RGBA.
class SdlPictureSource : public PictureSource {
public:
    explicit SdlPictureSource(SdlImageCache& images) : m_images(images) {}
    std::uint64_t serial(std::string_view key) override;
    RgbaView pixels(std::string_view key) override;

private:
    SdlImageCache& m_images;
    std::vector<std::uint8_t> m_rgba;
};

/// Text rasterised by SDL2_ttf (through the font cache), handed out as RGBA.
class SdlTextSource : public TextSource {
public:
    explicit SdlTextSource(SdlFontCache& fonts) : m_fonts(fonts) {}
    bool rasterise(std::string_view font, int pixelSize, std::string_view text,
                   RgbaImage& out) override;
    bool fontMissing(std::string_view font) override;

private:
    SdlFontCache& m_fonts;
};

}  // namespace rs
