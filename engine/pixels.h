#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rs {

/// Pixels somebody else owns: RGBA, 8 bits a channel, straight (not premultiplied) alpha, the
/// top row first, `stride` bytes from one row to the next.
struct RgbaView {
    const std::uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool empty() const { return rgba == nullptr || width <= 0 || height <= 0; }
};

/// Pixels of our own, in the same layout with rows packed (`stride` is `width * 4`). Keeps its
/// storage between uses, so rasterising into it again allocates only when it grows.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaView view() const { return RgbaView{pixels.data(), width, height, width * 4}; }
};

/// Decoded pictures for a drawing backend that decodes nothing itself: a file name (or a key
/// given to ImageInfo::addImageData) in, pixels out. A picture that is missing or cannot be
/// decoded is the source's placeholder, reported by the source once.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    /// Names the pixels now under `key`, decoding them on first use; it changes whenever they
    /// change, so a texture made from them serves while it stays the same. Never 0.
    virtual std::uint64_t serial(std::string_view key) = 0;
    /// The pixels under `key`; valid until the next call on this source.
    virtual RgbaView pixels(std::string_view key) = 0;
};

/// Rasterised text for a drawing backend that has no font engine of its own.
class TextSource {
public:
    virtual ~TextSource() = default;
    /// `text` in `font` at `pixelSize`, white on transparent, into `out` (its storage reused).
    /// False when there is nothing to show: the text is empty or the font cannot be used.
    virtual bool rasterise(std::string_view font, int pixelSize, std::string_view text,
                           RgbaImage& out) = 0;
    /// True once `font` has failed to open: its text then shows as a placeholder.
    virtual bool fontMissing(std::string_view font) = 0;
};

}  // namespace rs
