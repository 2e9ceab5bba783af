#include "engine/assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/log.h"
#include "engine/whole_file.h"

namespace rs {

namespace {

std::string& root() {
    static std::string dir;
    return dir;
}

std::string& currentClass() {
    static std::string name;
    return name;
}

// 3:4 tablets, 9:16 phones, and the 9:19.5 to 9:20 phones of today.
constexpr std::array<ShapeClass, 3> kClasses{{{"3x4", 3, 4}, {"9x16", 9, 16}, {"9x20", 9, 20}}};
// The shape the base pictures are drawn for.
constexpr double kBaseAspect = 3.0 / 4.0;

std::string joined(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

struct AssetLimit {
    AssetKind kind;
    const char* name;
    std::uint64_t bytes;
};

// The largest file read for each kind of asset, far above the game's own (the largest, the
// music, is under 1 MiB) and far below what would strain a phone's memory.
constexpr std::array<AssetLimit, 5> kLimits{{
    // A picture at the decoding limit (4096 x 4096) stored without compression is 64 MiB.
    {AssetKind::Picture, "picture", std::uint64_t{80} << 20},
    // Fonts with the glyphs of the largest scripts run to some tens of MiB.
    {AssetKind::Font, "font", std::uint64_t{32} << 20},
    {AssetKind::Particles, "particle description", std::uint64_t{8} << 20},
    // An effect is decoded whole when first played: two minutes at 128 kbit/s.
    {AssetKind::Sound, "sound", std::uint64_t{2} << 20},
    // Music is kept whole while it plays: over a quarter of an hour at 128 kbit/s.
    {AssetKind::Music, "music file", std::uint64_t{16} << 20},
}};

const AssetLimit& limitOf(AssetKind kind) {
    return *std::find_if(kLimits.begin(), kLimits.end(),
                         [kind](const AssetLimit& l) { return l.kind == kind; });
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether each class variant looked for is there, by its path: a new game asks again for every
// picture it shows, and asking the file system each time was most of a new game's time. Only
// the current class's variants are in it; a new root or class starts it afresh.
std::unordered_map<std::string, bool>& variantsSeen() {
    static std::unordered_map<std::string, bool> seen;
    return seen;
}

bool variantThere(const std::string& path) {
    auto& seen = variantsSeen();
    const auto it = seen.find(path);
    if (it != seen.end()) return it->second;
    const bool there = isRegularFile(path);
    seen.emplace(path, there);
    return there;
}

}  // namespace

void setAssetRoot(std::string dir) {
    root() = std::move(dir);
    variantsSeen().clear();
}

void assetFilesChanged() {
    variantsSeen().clear();
}

const std::string& assetRoot() {
    return root();
}

std::span<const ShapeClass> shapeClasses() {
    return kClasses;
}

std::string_view shapeClassFor(Size visible) {
    if (!(visible.width > 0.0f) || !(visible.height > 0.0f)) return {};
    // By ratio (logarithms), so a squeeze of some percent weighs the same either way.
    const double aspect = std::log(double{visible.width} / double{visible.height});
    std::string_view best;
    double bestDistance = 0.0;
    for (const ShapeClass& c : kClasses) {
        const double distance = std::fabs(aspect - std::log(double(c.width) / double(c.height)));
        if (best.empty() || distance < bestDistance) {
            best = c.name;
            bestDistance = distance;
        }
    }
    return best;
}

void setShapeClass(std::string_view name) {
    if (currentClass() == name) return;
    currentClass() = std::string(name);
    variantsSeen().clear();
}

const std::string& shapeClass() {
    return currentClass();
}

std::string resolveAsset(const std::string& dir, std::string_view name, bool classVariant) {
    if (classVariant && !currentClass().empty()) {
        std::string variant = currentClass() + "/" + std::string(name);
        if (variantThere(joined(dir, variant))) return variant;
    }
    return std::string(name);
}

std::string assetPath(std::string_view name) {
    return joined(root(), resolveAsset(root(), name));
}

bool readAsset(std::string_view name, AssetKind kind, std::vector<std::uint8_t>& out,
               std::string& why) {
    return readAssetFile(resolveAsset(root(), name), kind, out, why);
}

std::string assetFilePath(std::string_view file) {
    return joined(root(), file);
}

std::uint64_t assetSizeLimit(AssetKind kind) {
    return limitOf(kind).bytes;
}

bool readAssetFile(std::string_view file, AssetKind kind, std::vector<std::uint8_t>& out,
                   std::string& why) {
    // Without blocking, so that a FIFO in an asset's place cannot hang the frame; only a
    // regular file is an asset.
    const AssetLimit& limit = limitOf(kind);
    const FileRead read =
        readWholeFile(assetFilePath(file), static_cast<std::size_t>(limit.bytes), out);
    switch (read.outcome) {
        case FileRead::Outcome::Read:
            return true;
        case FileRead::Outcome::NotAFile:
            why = "not a file";
            break;
        case FileRead::Outcome::TooLarge:
            why = read.toldSize > limit.bytes
                      ? formatString("%llu bytes, past the limit of %llu for a %s",
                                     static_cast<unsigned long long>(read.toldSize),
                                     static_cast<unsigned long long>(limit.bytes), limit.name)
                      // It grew past the limit as it was read.
                      : formatString("past the limit of %llu bytes for a %s",
                                     static_cast<unsigned long long>(limit.bytes), limit.name);
            break;
        case FileRead::Outcome::Missing:
        case FileRead::Outcome::Failed:
            why = read.reason;
            break;
    }
    return false;
}

bool drawnWithClassSqueeze(float scaleX, float scaleY) {
    if (scaleX == 0.0f || scaleY == 0.0f) return false;
    const auto it = std::find_if(kClasses.begin(), kClasses.end(),
                                 [](const ShapeClass& c) { return c.name == currentClass(); });
    if (it == kClasses.end()) return false;
    // How much narrower than the base's 3:4 the class is: what the game's (Scale_X, Scale_Y)
    // does to a picture there. A mirrored node squeezes as much.
    const double squeeze = std::log(double(it->width) / double(it->height) / kBaseAspect);
    const double drawn = std::log(std::fabs(double{scaleX}) / std::fabs(double{scaleY}));
    return std::fabs(drawn - squeeze) < std::fabs(drawn);
}

void PictureChoice::choose(std::string name, float scaleX, float scaleY) {
    m_name = std::move(name);
    if (scaleX != 0.0f && scaleY != 0.0f) m_forClass = drawnWithClassSqueeze(scaleX, scaleY);
    m_file = resolveAsset(root(), m_name, m_forClass);
}

bool PictureChoice::rescale(float scaleX, float scaleY) {
    if (scaleX == 0.0f || scaleY == 0.0f) return false;
    const bool forClass = drawnWithClassSqueeze(scaleX, scaleY);
    if (forClass == m_forClass) return false;
    m_forClass = forClass;
    std::string file = resolveAsset(root(), m_name, m_forClass);
    if (file == m_file) return false;
    m_file = std::move(file);
    return true;
}

}  // namespace rs
