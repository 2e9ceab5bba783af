#include "engine/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/assets.h"
#include "engine/log.h"

namespace rs {

namespace {

constexpr std::size_t kPngHeaderBytes = 24;  // signature, IHDR length and type, width, height

std::uint32_t readBigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace

bool pngSize(const std::uint8_t* data, std::size_t length, PixelSize& out) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || length < kPngHeaderBytes) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (data[i] != kSignature[i]) return false;
    }
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return false;
    const std::uint32_t width = readBigEndian(data + 16);
    const std::uint32_t height = readBigEndian(data + 20);
    // The format caps both sides at 2^31 - 1; zero is invalid.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    out = PixelSize{width, height};
    return true;
}

bool pngFileSize(const std::string& path, PixelSize& out) {
    // Without blocking, as readAssetFile: a FIFO in a picture's place would hang the frame.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint8_t header[kPngHeaderBytes] = {};
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t got = regular ? ::pread(fd, header, sizeof header, 0) : -1;
    ::close(fd);
    return got > 0 && pngSize(header, static_cast<std::size_t>(got), out);
}

std::string pictureSizeRefusal(std::uint64_t width, std::uint64_t height) {
    if (width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels) {
        return {};
    }
    return formatString("%llu x %llu pixels, past the limit of %u a side and %llu in all",
                        static_cast<unsigned long long>(width),
                        static_cast<unsigned long long>(height), kMaxPictureSide,
                        static_cast<unsigned long long>(kMaxPicturePixels));
}

PngHeaderImageInfo::PngHeaderImageInfo(std::string assetDir) : m_dir(std::move(assetDir)) {}

Size PngHeaderImageInfo::imageSize(const std::string& file) {
    auto it = m_sizes.find(file);
    if (it != m_sizes.end()) return it->second;

    // Already the file to show (a sprite chooses it): no variant is looked for here.
    const std::string path = m_dir.empty() ? file : m_dir + "/" + file;
    PixelSize pixels;
    Size size = kPlaceholderImageSize;
    if (!pngFileSize(path, pixels)) {
        RS_LOGE("engine", "cannot read picture \"%s\": using a %gx%g placeholder", file.c_str(),
                static_cast<double>(kPlaceholderImageSize.width),
                static_cast<double>(kPlaceholderImageSize.height));
    } else if (const std::string refusal = pictureSizeRefusal(pixels); !refusal.empty()) {
        // As the drawing backends refuse it, so headless layouts match theirs.
        RS_LOGE("engine", "picture \"%s\" is %s: using a placeholder", file.c_str(),
                refusal.c_str());
    } else {
        size = pixels.size();
    }
    // Remembered either way, so a missing picture is reported once.
    m_sizes[file] = size;
    return size;
}

bool PngHeaderImageInfo::addImageData(const std::string& key,
                                      const std::vector<std::uint8_t>& bytes) {
    PixelSize pixels;
    if (!pngSize(bytes.data(), bytes.size(), pixels)) return false;
    if (!pictureSizeRefusal(pixels).empty()) return false;
    m_sizes[key] = pixels.size();
    return true;
}

Size ApproximateFontMetrics::textSize(const std::string& /*fontFile*/, float pointSize,
                                      const std::string& text) {
    // Characters are code points, not bytes: UTF-8 continuation bytes do not count.
    std::size_t longest = 0;
    std::size_t current = 0;
    std::size_t lines = 1;
    for (unsigned char ch : text) {
        if (ch == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        if ((ch & 0xC0) != 0x80) ++current;
        if (current > longest) longest = current;
    }
    return Size{0.55f * pointSize * static_cast<float>(longest),
                1.2f * pointSize * static_cast<float>(lines)};
}

}  // namespace rs
