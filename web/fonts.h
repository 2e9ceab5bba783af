#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "web/pictures.h"

namespace rs::web {

/// The game's own TTF/OTF fonts through stb_truetype, each file read and parsed once: text sizes
/// for labels and white text pictures for drawing. Sizes follow the desktop's: one line is the
/// font's ascent to descent at the pixel size, the width the sum of the advances and kernings.
/// A font that is missing or cannot be parsed logs one error naming the file; its sizes are
/// then estimated and its text drawn as a placeholder.
class StbFonts : public FontMetrics {
public:
    StbFonts();
    ~StbFonts() override;
    StbFonts(const StbFonts&) = delete;
    StbFonts& operator=(const StbFonts&) = delete;

    Size textSize(const std::string& fontFile, float pointSize, const std::string& text) override;
    /// The text in white on transparent at `pixelSize` (alpha carries the coverage); false when
    /// the font cannot be used or the text is empty.
    bool renderText(const std::string& fontFile, int pixelSize, const std::string& text,
                    RgbaPicture& out);
    bool isMissing(const std::string& fontFile) const;

private:
    struct Font;
    Font* font(const std::string& fontFile);
    std::map<std::string, std::unique_ptr<Font>, std::less<>> m_fonts;
    ApproximateFontMetrics m_estimate;
};

/// Code points of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);

}  // namespace rs::web
