#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixels.h"
#include "engine/resources.h"

namespace rs::web {

/// The game's own TTF/OTF fonts through stb_truetype, each file read and parsed once: text sizes
/// for labels and white text pictures for drawing. Sizes follow the desktop's: one line is the
/// font's ascent to descent at the pixel size, the width the sum of the advances and kernings.
/// A font that is missing or cannot be parsed logs one error naming the file; its sizes are
/// then estimated and its text drawn as a placeholder.
class StbFonts : public FontMetrics, public TextSource {
public:
    StbFonts();
    ~StbFonts() override;
    StbFonts(const StbFonts&) = delete;
    StbFonts& operator=(const StbFonts&) = delete;

    Size textSize(const std::string& fontFile, float pointSize, const std::string& text) override;
    /// The text in white on transparent at `pixelSize` (alpha carries the coverage), into `out`
    /// (its storage reused); false when the font cannot be used or the text is empty.
    bool rasterise(std::string_view font, int pixelSize, std::string_view text,
                   RgbaImage& out) override;
    bool fontMissing(std::string_view font) override { return isMissing(font); }
    bool isMissing(std::string_view fontFile) const;

private:
    struct Font;
    Font* font(const std::string& fontFile);
    std::map<std::string, std::unique_ptr<Font>, std::less<>> m_fonts;
    ApproximateFontMetrics m_estimate;
    std::vector<unsigned char> m_coverage;
    std::vector<unsigned char> m_glyph;
};

/// Code points of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);

}  // namespace rs::web
