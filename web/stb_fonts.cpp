/*
 * Measures text and draws it into RGBA bitmaps with stb_truetype. textSize and rasterise both get
 * their font through font(), which loads a file on first use and remembers the outcome. Both then
 * decode the UTF-8 text and use the same Font::line and Font::width at a whole pixel size, so
 * layout and drawing rest on the same metrics. Without a usable font, textSize falls back to
 * m_estimate and rasterise returns false. rasterise reuses the member buffers m_coverage and
 * m_glyph, so two calls on one object must not overlap.
 */
#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"
#include "web/fonts.h"
#include "web/pictures.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace rs::web {

namespace {
constexpr const char* kTag = "fonts";
constexpr int kMaxPixelSize = 1024;
/// Longer texts are cut for drawing (no label of the game comes near).
constexpr std::size_t kMaxGlyphs = 4096;

// Rounds to the nearest whole pixel within the bounds: 12.4 gives 12, 0.3 rounds to 0 and becomes
// 1, 5000 becomes 1024. The lower bound also keeps textSize from dividing by zero.
int pixelSizeOf(float points) {
    return std::clamp(static_cast<int>(std::lround(points)), 1, kMaxPixelSize);
}
}  // namespace

struct StbFonts::Font {
    // stbtt_InitFont keeps a pointer to these bytes in info, so they must stay in place,
    // unchanged, as long as info is used.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    bool missing = false;
    int ascent = 0;
    int descent = 0;

    // Scales by the em square, not by ascent minus descent: 1000 units per em at 20 pixels give
    // 0.02.
    float scaleFor(int pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    }
    /// Line height in pixels at `pixelSize`, and the baseline's distance from the top.
    void line(int pixelSize, int& height, int& baseline) const {
        const float s = scaleFor(pixelSize);
        // The parts above and below the baseline round up separately. With s = 0.02, an ascent of
        // 810 gives 16.2, so baseline 17; a descent of -210 gives 4.2, so 5 below; height is 22.
        baseline = static_cast<int>(std::ceil(static_cast<float>(ascent) * s));
        const int below = static_cast<int>(std::ceil(static_cast<float>(-descent) * s));
        height = baseline + below;
    }
    /// Width in pixels of the text at `pixelSize`: advances and kernings, rounded up.
    float width(int pixelSize, const std::vector<char32_t>& text) const {
        const float s = scaleFor(pixelSize);
        float x = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            int advance = 0;
            int lsb = 0;
            const int cp = static_cast<int>(text[i]);
            stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
            x += static_cast<float>(advance) * s;
            // Kerning belongs to a pair, so the last character has none. rasterise moves its pen
            // by the same sums; the two must change together or glyphs would no longer fit the
            // bitmap.
            if (i + 1 < text.size()) {
                x += static_cast<float>(
                         stbtt_GetCodepointKernAdvance(&info, cp, static_cast<int>(text[i + 1]))) *
                     s;
            }
        }
        return x;
    }
};

// The lead byte gives the number of continuation bytes and the top bits, and each continuation
// byte adds six more: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. A broken or cut-off sequence
// yields U+FFFD and decoding resumes one byte later, so a good character right after it is still
// read.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07u;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text; testing this first keeps the loop
        // from reading past the end.
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Defined here, where Font is complete, so that destroying m_fonts can delete the fonts it owns.
StbFonts::StbFonts() = default;
StbFonts::~StbFonts() = default;

// Returns null for a font that cannot be used. Failures are stored too, so later calls neither
// read the file again nor repeat the log line.
StbFonts::Font* StbFonts::font(const std::string& fontFile) {
    auto it = m_fonts.find(fontFile);
    if (it != m_fonts.end()) return it->second->missing ? nullptr : it->second.get();
    auto f = std::make_unique<Font>();
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!assetExists(fontFile)) {
        // Its download failed, which the page's loader has already reported.
        f->missing = true;
        RS_LOGD(kTag, "font \"%s\" is not there: its text shows as placeholders", fontFile.c_str());
    } else if (!readAsset(fontFile, AssetKind::Font, bytes, why) || bytes.empty()) {
        f->missing = true;
        RS_LOGE(kTag, "cannot read font \"%s\" (%s): its text shows as placeholders",
                fontFile.c_str(), why.empty() ? "empty" : why.c_str());
    } else {
        f->bytes.assign(bytes.begin(), bytes.end());
        const int offset = stbtt_GetFontOffsetForIndex(f->bytes.data(), 0);
        if (offset < 0 || stbtt_InitFont(&f->info, f->bytes.data(), offset) == 0) {
            f->missing = true;
            RS_LOGE(kTag, "cannot open font \"%s\": its text shows as placeholders",
                    fontFile.c_str());
        } else {
            int lineGap = 0;
            stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &lineGap);
        }
    }
    // Taken before the move below empties f. The Font itself stays at its heap address, so the
    // pointer remains good.
    Font* result = f->missing ? nullptr : f.get();
    m_fonts.emplace(fontFile, std::move(f));
    return result;
}

// Answers only from what is already recorded: a file not asked for yet is not reported missing,
// and nothing is loaded here.
bool StbFonts::isMissing(std::string_view fontFile) const {
    const auto it = m_fonts.find(fontFile);
    return it != m_fonts.end() && it->second->missing;
}

Size StbFonts::textSize(const std::string& fontFile, float pointSize, const std::string& text) {
    const int px = pixelSizeOf(pointSize);
    Font* f = font(fontFile);
    if (f == nullptr) return m_estimate.textSize(fontFile, pointSize, text);
    int height = 0;
    int baseline = 0;
    f->line(px, height, baseline);
    const float w = std::ceil(f->width(px, decodeUtf8(text)));
    // Measured at a whole pixel size; scaled to the fractional size asked for.
    const float k = pointSize / static_cast<float>(px);
    // For 12.4 points px is 12 and k about 1.033, so a measured width of 60 is returned as 62.
    // Sizes above the limit are scaled up the same way.
    return Size{w * k, static_cast<float>(height) * k};
}

bool StbFonts::rasterise(std::string_view fontFile, int pixelSize, std::string_view text,
                         RgbaImage& out) {
    if (text.empty()) return false;
    Font* f = font(std::string(fontFile));
    if (f == nullptr) return false;
    const int px = std::clamp(pixelSize, 1, kMaxPixelSize);
    std::vector<char32_t> cps = decodeUtf8(std::string(text));
    if (cps.size() > kMaxGlyphs) cps.resize(kMaxGlyphs);
    int height = 0;
    int baseline = 0;
    f->line(px, height, baseline);
    // At least one pixel wide, even when the advances add up to nothing.
    const int width = std::max(1, static_cast<int>(std::ceil(f->width(px, cps))));
    const float s = f->scaleFor(px);
    std::vector<unsigned char>& coverage = m_coverage;
    // Clears what the previous text left as well as sizing the buffer; the max below relies on
    // starting from zero.
    coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<unsigned char>& glyph = m_glyph;
    float x = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const int cp = static_cast<int>(cps[i]);
        int advance = 0;
        int lsb = 0;
        stbtt_GetCodepointHMetrics(&f->info, cp, &advance, &lsb);
        // The fraction goes into the glyph's shape and the whole part into its place: x = 10.75
        // gives shift 0.75 and left = 10 + x0.
        const float shift = x - std::floor(x);
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&f->info, cp, s, s, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0;
        const int gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            glyph.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
            stbtt_MakeCodepointBitmapSubpixel(&f->info, glyph.data(), gw, gh, gw, s, s, shift, 0,
                                              cp);
            const int left = static_cast<int>(std::floor(x)) + x0;
            // y0 counts from the baseline and is negative above it: baseline 17 and y0 = -14 put
            // the top row at 3.
            const int top = baseline + y0;
            for (int gy = 0; gy < gh; ++gy) {
                const int ty = top + gy;
                // A glyph may reach beyond its advance or the line height; those pixels are
                // dropped rather than written outside the buffer.
                if (ty < 0 || ty >= height) continue;
                for (int gx = 0; gx < gw; ++gx) {
                    const int tx = left + gx;
                    if (tx < 0 || tx >= width) continue;
                    unsigned char& dst =
                        coverage[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(tx)];
                    const unsigned char src =
                        glyph[static_cast<std::size_t>(gy) * static_cast<std::size_t>(gw) +
                              static_cast<std::size_t>(gx)];
                    // Neighbouring glyph boxes can overlap; keeping the larger coverage stops the
                    // empty part of one from erasing the other.
                    dst = std::max(dst, src);
                }
            }
        }
        x += static_cast<float>(advance) * s;
        if (i + 1 < cps.size()) {
            x += static_cast<float>(
                     stbtt_GetCodepointKernAdvance(&f->info, cp, static_cast<int>(cps[i + 1]))) *
                 s;
        }
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(coverage.size() * 4);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        // White throughout with the coverage as alpha, so multiplying by a colour gives text of
        // that colour.
        out.pixels[i * 4 + 0] = 255;
        out.pixels[i * 4 + 1] = 255;
        out.pixels[i * 4 + 2] = 255;
        out.pixels[i * 4 + 3] = coverage[i];
    }
    return true;
}

}  // namespace rs::web
