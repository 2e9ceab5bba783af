#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_images.h"
#include "engine/text_cache.h"

struct SDL_FRect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace rs {

class SdlFontCache;

/// Frees an SDL surface.
struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

/// Draws frames through SDL2's renderer: each item as two triangles (SDL_RenderGeometry) under
/// its full affine transform, tinted, with its blend mode. Off screen every frame is drawn at
/// the surface size into a canvas. In a window it is drawn straight into the window at its
/// drawable size, scaled to fit and centred (the layout is the surface's, only sharper on a
/// dense screen); a frame to be captured goes through a canvas of the surface's size instead,
/// so a screenshot is the frame itself at the surface's size.
///
/// Pictures come from the picture cache; text is rasterised with SDL2_ttf at the size it shows,
/// once per text, font and size while it keeps being drawn (labels showing the same text share
/// it, so a new game's labels find their pictures made). The software renderer also keeps
/// copies of pictures at the size they show at, for pictures that hold their size.
class SdlRenderer : public Renderer {
public:
    /// Software drawing into an off-screen surface: needs no window and no display.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height,
                                                        SdlImageCache& images, SdlFontCache& fonts);
    /// Draws into `window` (not owned), a GPU renderer when `accelerated` and one exists, else
    /// SDL's software renderer. nullptr (logged) when neither works.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, int width, int height,
                                                        bool accelerated, SdlImageCache& images,
                                                        SdlFontCache& fonts);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(Size surface, const Affine& designToSurface) override;
    void draw(const DrawItem& item) override;
    void endFrame() override;

    /// In a window: draw the next frame through the surface-size canvas, so that it can be
    /// captured (off screen every frame can be).
    void captureNextFrame() { m_captureNext = m_window != nullptr; }
    /// Whether the last frame can be captured.
    bool lastFrameCapturable() const { return m_window == nullptr || !m_direct; }
    /// A copy of the last frame drawn (ARGB, surface size); nullptr when none can be read.
    SurfacePtr captureFrame();
    /// Writes the last frame as a PNG. False (logged) when it cannot.
    bool saveScreenshot(const std::string& path);
    /// The colour of one pixel of the last frame (origin top left). False outside it.
    bool pixel(int x, int y, Color4& out);

    /// For example "software (off-screen)" or "opengl".
    const std::string& backendName() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Text pictures made so far (a text in a font and size is rasterised once while it keeps
    /// being drawn, whichever labels show it).
    int textRasterisations() const { return m_rasterisations; }
    /// Software only: pictures copied at the size they show, made so far, and kept now.
    int scaledCopiesMade() const { return m_scaledMade; }
    std::size_t scaledCopiesKept() const { return m_scaled.size(); }
    int framesDrawn() const { return m_frames; }

    /// A line of text shown over the window's picture in its top left corner, in `font` (an
    /// asset file); empty text shows nothing. Not part of the frame: screenshots leave it out.
    void setOverlayText(const std::string& font, const std::string& text);

private:
    SdlRenderer(SdlImageCache& images, SdlFontCache& fonts);
    bool makeCanvasTexture();
    /// Where the surface's picture goes in the window's drawable area, in its pixels (y from
    /// the top).
    PixelRect shownArea() const;
    void drawOverlay();
    SDL_Texture* pictureTexture(const std::string& key, bool& opaque);
    /// Software only: the picture being drawn, already scaled to `dst`'s size, once it has
    /// shown at that size two frames running; else `texture` itself.
    SDL_Texture* scaledPicture(SDL_Texture* texture, const SDL_FRect& dst);
    void evictScaled();
    /// nullptr with `refused` set: the text picture would pass the picture limits.
    SDL_Texture* textTexture(const DrawItem& item, const Affine& toPixels, bool& refused);
    SDL_Texture* placeholderTexture();
    void quad(SDL_Texture* texture, const Affine& toPixels, Size size, Color4 tint, Blend blend);
    /// Software only: draws the item as a (turned) rectangle; false when it is sheared.
    bool rectangle(SDL_Texture* texture, const Affine& toPixels, Size size, Color4 tint,
                   Blend blend);
    void setTextureBlend(SDL_Texture* texture, Blend blend, int mode);
    int blendMode(Blend blend);
    void evictText();

    struct TextPicture {
        SDL_Texture* texture = nullptr;  // nullptr: the placeholder
        bool refused = false;            // past the picture limits
    };

    struct ScaledKey {
        std::uint64_t serial;
        int width;
        int height;
        friend bool operator<(const ScaledKey& a, const ScaledKey& b) {
            if (a.serial != b.serial) return a.serial < b.serial;
            if (a.width != b.width) return a.width < b.width;
            return a.height < b.height;
        }
    };
    struct ScaledEntry {
        SDL_Texture* texture = nullptr;  // nullptr: seen once, not made yet
        std::uint64_t lastFrame = 0;
        std::size_t bytes = 0;
    };

    SdlImageCache& m_images;
    SdlFontCache& m_fonts;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Window* m_window = nullptr;    // not owned; nullptr when off-screen
    SDL_Surface* m_surface = nullptr;  // the off-screen canvas
    SDL_Texture* m_canvas = nullptr;   // the window's canvas, for frames to capture
    bool m_captureNext = false;
    bool m_direct = false;  // the frame under way goes straight into the window
    PixelRect m_shown;      // ... at this place
    std::string m_overlayFont;
    std::string m_overlayText;
    SDL_Texture* m_overlay = nullptr;
    int m_overlayPixels = 0;
    int m_overlayW = 0;
    int m_overlayH = 0;
    std::string m_name;
    bool m_software = false;
    int m_width = 0;
    int m_height = 0;
    Affine m_toPixels;  // design points to canvas pixels (y down)
    std::map<std::uint64_t, SDL_Texture*> m_textures;
    TextCache<TextPicture> m_text;
    bool m_premultipliedWarned = false;
    bool m_premultipliedSupported = true;
    int m_premultipliedMode = 0;
    int m_rasterisations = 0;
    int m_frames = 0;
    std::uint64_t m_frameSerial = 0;
    bool m_inFrame = false;
    bool m_opaque = false;  // the item being drawn is an opaque picture at full opacity
    const SdlImageCache::Picture* m_picture = nullptr;  // the picture being drawn, if any
    std::map<ScaledKey, ScaledEntry> m_scaled;
    std::size_t m_scaledBytes = 0;
    int m_scaledMade = 0;
};

}  // namespace rs
