/*
 * Turns PNG bytes into RGBA pictures and answers for their size, serial and pixels by name.
 * picture() is the centre: serial() and pixels() go through it, and it reads and decodes a file on
 * first use. imageSize() avoids that work while a header or an expected size will do. A name
 * passes from m_expected, through arrived(), to an entry in m_pictures, which from then on decides
 * every answer about it.
 */
#include <sys/stat.h>

#include <cstring>

#include "engine/assets.h"
#include "engine/log.h"
#include "web/pictures.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace rs::web {

// Only looks the file up, without opening it. StbFonts::font uses this to tell a file that is
// absent from one that cannot be read.
bool assetExists(const std::string& name) {
    struct stat st;
    return ::stat(assetPath(name).c_str(), &st) == 0;
}

namespace {

/// A picture's file is already chosen (see PictureChoice): no variant is looked for.
bool pictureFileExists(const std::string& file) {
    struct stat st;
    return ::stat(assetFilePath(file).c_str(), &st) == 0;
}

constexpr const char* kTag = "pictures";
constexpr int kPlaceholderSide = 64;
/// Larger pictures are refused rather than decoded (no picture of the game comes near).
constexpr int kMaxSide = 8192;
}  // namespace

StbPictures::StbPictures() {
    m_placeholder.width = kPlaceholderSide;
    m_placeholder.height = kPlaceholderSide;
    m_placeholder.placeholder = true;
    // The two built-in pictures take serials 1 and 2, so the first decoded picture gets 3 and no
    // texture is mistaken for another.
    m_placeholder.serial = m_nextSerial++;
    m_placeholder.rgba.resize(std::size_t{kPlaceholderSide} * kPlaceholderSide * 4);
    for (int y = 0; y < kPlaceholderSide; ++y) {
        for (int x = 0; x < kPlaceholderSide; ++x) {
            // Squares of 8 pixels: (7, 0) sums to 0 and is magenta, (8, 0) sums to 1 and is black,
            // (8, 8) sums to 2 and is magenta again.
            const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            std::uint8_t* p = &m_placeholder.rgba[(static_cast<std::size_t>(y) * kPlaceholderSide +
                                                   static_cast<std::size_t>(x)) *
                                                  4];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    // One fully transparent pixel, which stays invisible at whatever size it is stretched to.
    m_coming.width = 1;
    m_coming.height = 1;
    m_coming.placeholder = true;
    m_coming.serial = m_nextSerial++;
    m_coming.rgba.assign(4, 0);
}

// Does nothing when the file is already there, so its own header gives the size. A repeated call
// replaces the size given before.
void StbPictures::expect(const std::string& file, Size size) {
    if (!pictureFileExists(file)) m_expected.insert_or_assign(file, size);
}

void StbPictures::arrived(const std::string& file) {
    m_expected.erase(file);
}

bool StbPictures::decode(const std::vector<std::uint8_t>& bytes, RgbaPicture& out) {
    // stb_image takes the length as an int, so anything longer is refused before the casts below.
    if (bytes.empty() || bytes.size() > 0x7fffffffu) return false;
    int w = 0;
    int h = 0;
    int channels = 0;
    // The header is checked first, so an oversized picture is refused before memory is taken for
    // its pixels.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) ==
            0 ||
        w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        return false;
    }
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (pixels == nullptr) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    // Reached only on success: a failed decode leaves out untouched and uses up no serial.
    out.serial = m_nextSerial++;
    out.placeholder = false;
    ++m_decodes;
    return true;
}

const RgbaPicture& StbPictures::picture(const std::string& file) {
    const auto it = m_pictures.find(file);
    if (it != m_pictures.end()) return it->second.placeholder ? m_placeholder : it->second;
    // Not decided yet: neither the picture nor the checkerboard of one that failed.
    if (m_expected.count(file) != 0 && !pictureFileExists(file)) return m_coming;
    // The entry is made before reading, so a failure is remembered and the file is not tried
    // again. References to map entries stay valid as others are added.
    RgbaPicture& slot = m_pictures[file];
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!pictureFileExists(file)) {
        RS_LOGD(kTag, "picture \"%s\" is not there: a placeholder is shown", file.c_str());
        slot.placeholder = true;
    } else if (!readAssetFile(file, AssetKind::Picture, bytes, why)) {
        RS_LOGE(kTag, "cannot read picture \"%s\" (%s): a placeholder is shown", file.c_str(),
                why.c_str());
        slot.placeholder = true;
    } else if (!decode(bytes, slot)) {
        RS_LOGE(kTag, "cannot decode picture \"%s\": a placeholder is shown", file.c_str());
        slot.placeholder = true;
    }
    // Failed pictures all share m_placeholder and its serial, so one texture can serve them all.
    return slot.placeholder ? m_placeholder : slot;
}

Size StbPictures::imageSize(const std::string& file) {
    // Sized by the header, decoded when first drawn: a sprite is sized by its picture's base
    // before its scale may choose the class's variant, and that base need never be decoded.
    if (m_pictures.find(file) == m_pictures.end()) {
        if (const auto it = m_headerSizes.find(file); it != m_headerSizes.end()) return it->second;
        if (const auto it = m_expected.find(file); it != m_expected.end()) return it->second;
        PixelSize size;
        // An unreadable or oversized header falls through to picture(), which logs the failure and
        // settles the name as a placeholder.
        if (pngFileSize(assetFilePath(file), size) && size.width <= kMaxSide &&
            size.height <= kMaxSide) {
            return m_headerSizes.emplace(file, size.size()).first->second;
        }
    }
    const RgbaPicture& p = picture(file);
    if (p.placeholder) return kPlaceholderImageSize;
    return Size{static_cast<float>(p.width), static_cast<float>(p.height)};
}

bool StbPictures::addImageData(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    RgbaPicture decoded;
    // Decoding into a local first means bad bytes leave an earlier picture under this key as it
    // was. Good ones replace it with a new serial.
    if (!decode(bytes, decoded)) return false;
    m_pictures.insert_or_assign(key, std::move(decoded));
    return true;
}

std::uint64_t StbPictures::serial(std::string_view key) {
    return picture(std::string(key)).serial;
}

RgbaView StbPictures::pixels(std::string_view key) {
    const RgbaPicture& p = picture(std::string(key));
    // The view borrows the picture's buffer, so it must not be kept past an addImageData for the
    // same key.
    return RgbaView{p.rgba.data(), p.width, p.height, p.width * 4};
}

}  // namespace rs::web
