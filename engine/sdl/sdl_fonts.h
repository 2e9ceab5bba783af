#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace rs {

/// TTF/OTF fonts through SDL2_ttf: text sizes for labels and white text pictures for drawing.
/// A font that is missing or cannot be opened logs one error naming the file; its sizes are
/// then estimated and its text drawn as a placeholder.
class SdlFontCache : public FontMetrics {
public:
    SdlFontCache();
    ~SdlFontCache() override;
    SdlFontCache(const SdlFontCache&) = delete;
    SdlFontCache& operator=(const SdlFontCache&) = delete;

    /// Size in points of one line of text at `pointSize`.
    Size textSize(const std::string& fontFile, float pointSize, const std::string& text) override;
    /// The text in white on transparent at `pixelSize`, as a new ARGB surface the caller frees;
    /// nullptr when the font cannot be used or the text is empty. A text picture past the
    /// picture limits (see resources.h) is refused with one error and `refused` set: it is
    /// then drawn as a placeholder.
    SDL_Surface* renderText(const std::string& fontFile, int pixelSize, const std::string& text,
                            bool* refused = nullptr);
    /// True once `fontFile` has failed to open.
    bool isMissing(const std::string& fontFile) const;

private:
    struct FontData {
        std::vector<unsigned char> bytes;  // TTF_Font reads from it while open
        std::map<int, TTF_Font*> sizes;
        bool missing = false;
    };
    TTF_Font* font(const std::string& fontFile, int pixelSize);

    std::map<std::string, FontData, std::less<>> m_fonts;
    ApproximateFontMetrics m_estimate;
    bool m_ready = false;
};

}  // namespace rs
