#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace rs {

/// Tells the size in pixels of a picture by file name. The drawing backend decodes and caches;
/// headless tests read sizes without decoding.
class ImageInfo {
public:
    virtual ~ImageInfo() = default;
    /// Size of the picture in pixels, as its header gives it (pixels are decoded when first
    /// drawn); a missing file, one that is not a PNG or one too large gives the placeholder size.
    virtual Size imageSize(const std::string& file) = 0;
    /// Makes encoded picture bytes (PNG) available under `key`, for pictures that arrive
    /// inside other files. Returns false when the bytes are not a picture.
    virtual bool addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) = 0;
};

/// Size of rendered text, for label content sizes.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual Size textSize(const std::string& fontFile, float pointSize,
                          const std::string& text) = 0;
};

/// Placeholder size for a picture that cannot be found or decoded.
inline constexpr Size kPlaceholderImageSize{64.0f, 64.0f};

/// Reads picture sizes from PNG headers in an asset folder, decoding nothing; remembers
/// sizes given by addImageData. For headless runs and tests.
class PngHeaderImageInfo : public ImageInfo {
public:
    explicit PngHeaderImageInfo(std::string assetDir);
    Size imageSize(const std::string& file) override;
    bool addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) override;
    /// Overrides the size of one picture (tests).
    void setSize(const std::string& file, Size size) { m_sizes[file] = size; }

private:
    std::string m_dir;
    std::map<std::string, Size> m_sizes;
};

/// A picture's width and height in whole pixels, as its header gives them (a float holds
/// whole numbers exactly only up to 2^24).
struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Size size() const { return Size{static_cast<float>(width), static_cast<float>(height)}; }
};

/// Reads width and height from PNG bytes; false when they are not a PNG.
bool pngSize(const std::uint8_t* data, std::size_t length, PixelSize& out);
/// The same from the header of the file at `path`, reading nothing more; false when it cannot
/// be read or is not a PNG.
bool pngFileSize(const std::string& path, PixelSize& out);

/// The largest picture decoded (files, embedded textures, text): at most this many pixels a
/// side, the largest texture common phone GPUs take...
inline constexpr std::uint32_t kMaxPictureSide = 8192;
/// ...and at most this many pixels in all (64 MiB decoded at four bytes a pixel).
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{4096} * 4096;
/// Empty when a picture of `width` x `height` pixels may be decoded; else why not, for the
/// one line that reports it. Checked from the header, before anything is allocated.
std::string pictureSizeRefusal(std::uint64_t width, std::uint64_t height);
inline std::string pictureSizeRefusal(PixelSize size) {
    return pictureSizeRefusal(size.width, size.height);
}

/// Text size estimate without a font: each character 0.55 em wide, one line 1.2 em high.
class ApproximateFontMetrics : public FontMetrics {
public:
    Size textSize(const std::string& fontFile, float pointSize, const std::string& text) override;
};

}  // namespace rs
