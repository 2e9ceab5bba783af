#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"

namespace rs {

class Node;

enum class Blend { Alpha, Additive, Premultiplied };

/// One textured or solid quad. Its rectangle is (0,0)-(size) in the node's own space; `world`
/// maps that space to design points (origin bottom left, y up).
struct DrawItem {
    enum class Kind { Image, Text, Solid };
    Kind kind = Kind::Image;
    const Node* node = nullptr;
    /// Image: picture file (or key given to ImageInfo::addImageData). Text: the text itself.
    std::string_view content;
    /// Text only: font file and point size.
    std::string_view font;
    float fontSize = 0.0f;
    Affine world;
    Size size;
    /// Colour tint multiplied with the picture, and opacity in `a`.
    Color4 tint;
    Blend blend = Blend::Alpha;
};

/// Draws one frame: beginFrame, the items in painter's order (bottom first), endFrame.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// `surface` is the size in pixels; `designToSurface` maps design points to pixels
    /// (y up, origin bottom left).
    virtual void beginFrame(Size surface, const Affine& designToSurface) = 0;
    virtual void draw(const DrawItem& item) = 0;
    virtual void endFrame() = 0;
};

/// Draws nothing; keeps the last frame's items so tests can read the drawing order.
class NullRenderer : public Renderer {
public:
    struct Recorded {
        DrawItem::Kind kind;
        const Node* node;
        std::string content;
        Affine world;
        Size size;
        Color4 tint;
    };
    void beginFrame(Size surface, const Affine& designToSurface) override;
    void draw(const DrawItem& item) override;
    void endFrame() override;
    /// Items of the last completed frame, bottom first.
    const std::vector<Recorded>& lastFrame() const { return m_last; }
    int frames() const { return m_frames; }

private:
    std::vector<Recorded> m_current;
    std::vector<Recorded> m_last;
    int m_frames = 0;
};

}  // namespace rs
