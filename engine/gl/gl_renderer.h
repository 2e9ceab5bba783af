#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/pixels.h"
#include "engine/renderer.h"
#include "engine/text_cache.h"

namespace rs {

/// What one frame cost: draw calls, texture binds, quads, and textures made during it.
struct GlFrameStats {
    int drawCalls = 0;
    int textureBinds = 0;
    int quads = 0;
    int uploads = 0;
};

/// Draws frames with OpenGL ES 3.0 (nothing beyond WebGL 2): every item is a quad under its
/// full affine transform with its tint, opacity and blend mode, in painter's order. Quads are
/// gathered for the whole frame into one vertex buffer; consecutive quads that share a texture
/// and a blend mode go out in one draw call.
///
/// The context belongs to the platform: it must be current on the calling thread for the
/// renderer's whole life, its destruction included. Pixels come from the platform too:
/// pictures from a PictureSource, uploaded once and kept while their pixels stay the same;
/// text from a TextSource, rasterised at the size it shows and kept while it keeps being
/// drawn. A texture that cannot be made logs one error and shows a placeholder.
class GlRenderer : public Renderer {
public:
    /// nullptr (logged) when the current context cannot run it.
    static std::unique_ptr<GlRenderer> create(PictureSource& pictures, TextSource& text);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Where frames go: `framebuffer` (0: the context's own) in the rectangle at x, y (pixels
    /// from its bottom left) of width x height. A surface of another size is drawn to fit it.
    void setTarget(unsigned framebuffer, int x, int y, int width, int height);
    /// Runs at the end of every frame, for the platform to show it (a blit, a buffer swap); with
    /// none, the frame is flushed to the driver.
    void setPresent(std::function<void()> present) { m_present = std::move(present); }

    void beginFrame(Size surface, const Affine& designToSurface) override;
    void draw(const DrawItem& item) override;
    void endFrame() override;

    /// The target's rectangle as it stands (RGBA, top row first). False when it cannot be read.
    bool readPixels(RgbaImage& out);

    /// The largest texture side made; the context's limit unless lowered (never raised).
    void limitTextureSize(int pixels);
    int maxTextureSize() const { return m_maxTexture; }

    /// The context's renderer string, for example "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& backendName() const { return m_name; }
    const GlFrameStats& lastFrame() const { return m_last; }
    int framesDrawn() const { return m_frames; }
    int textRasterisations() const { return m_rasterisations; }
    /// Picture textures kept now (one per picture key).
    std::size_t pictureTextures() const { return m_pictures.size(); }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Batch {
        unsigned texture;
        Blend blend;
        int firstQuad;
        int quads;
    };
    struct PictureTexture {
        std::uint64_t serial = 0;
        unsigned texture = 0;  // 0: it could not be made, the placeholder shows
    };
    struct TextTexture {
        unsigned texture = 0;  // 0: nothing to show, or the placeholder when `placeholder`
        bool placeholder = false;
    };

    GlRenderer(PictureSource& pictures, TextSource& text);
    bool setUp();
    unsigned upload(RgbaView pixels, std::string_view what);
    unsigned pictureTexture(std::string_view key);
    const TextTexture& textTexture(const DrawItem& item, const Affine& toPixels);
    void quad(unsigned texture, const Affine& toPixels, Size size, Color4 tint, Blend blend);
    void flush();
    void evictText();

    PictureSource& m_pictureSource;
    TextSource& m_textSource;
    std::string m_name;
    unsigned m_program = 0;
    unsigned m_vao = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    int m_scaleUniform = -1;
    unsigned m_white = 0;
    unsigned m_placeholder = 0;
    int m_maxTexture = 0;

    unsigned m_framebuffer = 0;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::function<void()> m_present;

    Affine m_toSurface;              // design points to surface pixels (y up)
    std::vector<Vertex> m_vertices;  // capacity fixed at start: never grows
    std::vector<Batch> m_batches;
    bool m_inFrame = false;
    GlFrameStats m_current;
    GlFrameStats m_last;
    int m_frames = 0;
    std::uint64_t m_frameSerial = 0;
    int m_rasterisations = 0;

    std::map<std::string, PictureTexture, std::less<>> m_pictures;
    TextCache<TextTexture> m_text;
    RgbaImage m_textPixels;
};

/// An off-screen frame: a framebuffer object with one RGBA colour buffer, for a platform with
/// nowhere to show it (headless) or one that shows it scaled (a window).
class GlFramebuffer {
public:
    /// nullptr (logged) when the current context cannot make one of that size.
    static std::unique_ptr<GlFramebuffer> create(int width, int height);
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    unsigned id() const { return m_framebuffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Copies the frame into `framebuffer`'s rectangle, scaled with linear filtering.
    void blitTo(unsigned framebuffer, int x, int y, int width, int height) const;

    /// Where the frame shows in an output of outWidth x outHeight pixels (x, y from its bottom
    /// left): fitCentred(), so no part of a pixel is left as a black line along an edge.
    using Placement = PixelRect;
    Placement placeIn(int outWidth, int outHeight) const;
    /// Clears `framebuffer` (outWidth x outHeight) and copies the frame to its placeIn().
    void showIn(unsigned framebuffer, int outWidth, int outHeight) const;
    /// The frame as it stands (RGBA, top row first). False when it cannot be read.
    bool readPixels(RgbaImage& out) const;

private:
    GlFramebuffer() = default;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace rs
