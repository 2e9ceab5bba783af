/*
 * Turns an XML emitter description into a running particle emitter and draws its particles.
 * Loading flattens the property list into text values, converts them to a Config, settles the
 * texture and only then commits it all to Impl, so a refused description leaves an emitter that
 * does nothing. After that, update spends frame time on emitting new particles and then ages all
 * of them, and draw turns each visible one into an image item. Random values come from a generator
 * seeded by the source name, so the same description replays the same sequence of draws.
 */
#include "engine/particles.h"

#include <sys/stat.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <locale>
#include <map>
#include <sstream>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/resources.h"

namespace rs {

namespace {

constexpr const char* kTag = "particles";
constexpr float kPi = 3.14159265358979323846f;

/// GL blend factors as the description files spell them.
constexpr int kGlOne = 1;

// 32-bit FNV-1a, used to turn a source name into a seed. The cast to an unsigned byte keeps the
// result the same whether char is signed or not.
std::uint32_t fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// Refuses empty names, absolute paths, embedded NULs (which would cut the name short at c_str())
// and any path component that is exactly "..". So "a/../b" is refused, while "a..b" passes.
bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes name.size() so that a trailing slash gives one last empty part; the loop
    // then leaves through the break.
    while (start <= name.size()) {
        const auto slash = name.find('/', start);
        const std::string_view part = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

/// Something is there under the asset name, and it is not a file (a folder, say): reading it
/// as a picture would fail in the middle of a frame.
bool namesANonFile(const std::string& name) {
    struct stat st;
    // A failed stat gives false, so a missing file is not refused here and goes on to the picture
    // cache.
    return ::stat(assetPath(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

/// Depth of the deepest element (the document's top element is depth 1).
/// The whole of `s` as a float, in the C locale's notation whatever the process's locale.
bool parseFloat(std::string_view s, float& out) {
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end pointer must reach the end of the text, so "12px" is refused and not read as 12.
    return ec == std::errc() && end == s.data() + s.size();
#else
    // Libraries without floating-point from_chars (the WebAssembly build's).
    std::istringstream in{std::string(s)};
    in.imbue(std::locale::classic());
    in >> out;
    // Asking for end of input refuses trailing characters, matching the from_chars branch.
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
#endif
}

// Walks the tree with its own stack, so deeply nested input cannot exhaust the call stack. The
// node passed in counts as depth 0, which makes a document's top element depth 1.
int maxDepth(const pugi::xml_node& root, int limit) {
    struct Item {
        pugi::xml_node node;
        int depth;
    };
    std::vector<Item> stack{{root, 0}};
    int deepest = 0;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, item.depth);
        // Stops at the first element past the limit: the caller only needs to know that it was
        // exceeded, so the result may be less than the true depth.
        if (deepest > limit) return deepest;
        for (pugi::xml_node child = item.node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) stack.push_back({child, item.depth + 1});
        }
    }
    return deepest;
}

}  // namespace

// Collects 6 bits per character and emits a byte whenever 8 are waiting. "TWE=" brings 18 bits,
// gives the two bytes "Ma" and leaves 2 bits over, which is accepted; a lone "T" leaves 6 bits,
// too few for a byte, and is refused. On failure `out` keeps the bytes decoded so far.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    int padding = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else if (c == '=') {
            ++padding;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            return false;
        }
        if (padding > 0) return false;  // data after padding
        // Bits already emitted are shifted out of the top of acc in time. That is harmless, since
        // at most 12 low bits are still pending and the type is unsigned.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // Leftover bits must be the zero fill of a short final group.
    if (padding > 2 || bits >= 6) return false;
    return true;
}

// Inflates chunk by chunk so that the size limit is checked as the output grows, not after all of
// it has been expanded. On failure `out` may hold partial data, at most one chunk past the limit.
bool inflateBytes(const std::vector<std::uint8_t>& in, std::size_t maxOut,
                  std::vector<std::uint8_t>& out) {
    out.clear();
    z_stream zs{};
    // 15 + 32: a gzip or a zlib header, detected from the data.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    // zlib's input pointer is not const by default, but inflate only reads through it.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        if (out.size() > maxOut) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means the stream ended early. When the chunk
        // is full, zlib may still hold output, so the loop must go round again before judging.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // truncated stream
        }
    }
    // Reached from every way out of the loop, so zlib's state is released on errors too.
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

struct ParticleSystem::Impl {
    struct Config {
        int maxParticles = 0;
        // Particles per second. When the description gives none, it is worked out from
        // maxParticles and life.
        float emissionRate = 0;
        // Seconds of emission; a negative value means no end.
        float duration = -1;
        float life = 0, lifeVar = 0;
        float angle = 0, angleVar = 0;
        // A negative endSize means that a particle keeps its start size for its whole life.
        float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
        float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
        float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
        float endColor[4] = {1, 1, 1, 1}, endColorVar[4] = {0, 0, 0, 0};
        Vec2 posVar;
        int emitterType = 0;  // 0 gravity, 1 radius
        // gravity mode
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
        bool rotationIsDir = false;
        // radius mode
        float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
        int positionType = 0;  // 0 free, 1 relative, 2 grouped
        Blend blend = Blend::Alpha;
    };
    struct Particle {
        // Offset from the birth point, not a final position; draw adds the birth point in this
        // node's space.
        Vec2 pos;
        Vec2 birth;  // emitter origin at birth: world (free) or parent (relative) coordinates
        float color[4];
        // Change per second, as with the other delta fields: emit divides the whole change by the
        // lifetime, so the end value is reached as the particle dies.
        float deltaColor[4];
        float size, deltaSize;
        float rotation, deltaRotation;
        // Seconds left. Stored particles have more than zero; advance removes them once this runs
        // out.
        float timeToLive;
        // gravity mode
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // radius mode
        float angle, degreesPerSecond, radius, deltaRadius;
    };

    // Set only when a description has been accepted in full; update and draw return at once
    // without it.
    bool loaded = false;
    Config cfg;
    std::string textureKey;
    // A texture from a file is chosen like a sprite's picture, by the emitter's scale.
    bool textureFromFile = false;
    // Meaningful only while textureFromFile is set.
    PictureChoice textureFile;
    Size textureSize;
    std::vector<Particle> particles;
    // Seconds of emission time not yet spent on particles, carried from frame to frame.
    float emitCounter = 0;
    float elapsed = 0;
    bool active = false;
    bool updateScheduled = false;
    std::uint64_t rng = 0;

    // Each load restarts the sequence from the source name, so reloading under the same name
    // repeats the same random values.
    void seed(std::string_view name) { rng = 0x9E3779B97F4A7C15ull ^ fnv1a(name); }
    /// splitmix64: the same sequence on every platform.
    std::uint64_t next() {
        std::uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [-1, 1].
    float random11() {
        // The top 53 bits fit a double exactly and scale to [0, 1), then to [-1, 1). Rounding to
        // float can still give exactly 1, which is why the range is closed. A draw of zero gives
        // -1.
        return static_cast<float>(static_cast<double>(next() >> 11) * 0x1.0p-53 * 2.0 - 1.0);
    }
    void emit(const ParticleSystem& self);
    void advance(float dt);
};

namespace {

// The flat key and value texts of a description. The number readers keep only the first error and
// carry on with the fallback, so a caller can read every field in a row and check `error` once at
// the end.
class Description {
public:
    std::map<std::string, std::string, std::less<>> values;
    std::string error;

    bool has(std::string_view key) const { return values.find(key) != values.end(); }
    std::string text(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    // A missing key quietly gives the fallback; a key that is present but malformed also records
    // an error. An empty value counts as malformed.
    float number(std::string_view key, float fallback) {
        const auto it = values.find(key);
        if (it == values.end()) return fallback;
        std::string_view s = it->second;
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
            s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
        // from_chars accepts no leading plus sign, so "+5" needs it removed first.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        float v = 0;
        // The parser may accept "inf" and "nan", so they are refused here and later arithmetic
        // starts from finite values.
        if (s.empty() || !parseFloat(s, v) || !std::isfinite(v)) {
            if (error.empty()) error = "\"" + std::string(key) + "\" is not a number";
            return fallback;
        }
        return v;
    }
    /// A number that must fit an int (it may be written as a real).
    int integer(std::string_view key, int fallback) {
        const float v = number(key, static_cast<float>(fallback));
        // The upper bound is strict because 2147483647 has no exact float, and converting
        // 2147483648 to int would be undefined. Fractions are cut toward zero: 1.9 gives 1.
        if (v >= -2147483648.0f && v < 2147483648.0f) return static_cast<int>(v);
        if (error.empty()) error = "\"" + std::string(key) + "\" is out of range";
        return fallback;
    }
};

// Reads alternating key and value elements of one dict into `out`. On failure `out` may already
// hold the earlier pairs, so the caller must discard it.
bool readPlist(std::string_view xml, Description& out, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = formatString("XML error at byte %lld: %s", static_cast<long long>(parsed.offset),
                             parsed.description());
        return false;
    }
    constexpr int kMaxDepth = 32;
    // Checked before the properties are read, so an overly nested document is refused whatever its
    // keys say.
    if (maxDepth(doc, kMaxDepth) > kMaxDepth) {
        error = "nested deeper than 32 elements";
        return false;
    }
    pugi::xml_node dict = doc.document_element();
    // A bare <dict> as the top element is accepted as well as one inside <plist>.
    if (std::string_view(dict.name()) == "plist") dict = dict.child("dict");
    if (!dict || std::string_view(dict.name()) != "dict") {
        error = "no <dict> of emitter properties";
        return false;
    }
    for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "key") {
            error = formatString("<%s> where a <key> was expected", node.name());
            return false;
        }
        pugi::xml_node value = node.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) {
            error = formatString("key \"%s\" has no value", node.child_value());
            return false;
        }
        const std::string_view kind = value.name();
        std::string text;
        if (kind == "real" || kind == "integer" || kind == "string") {
            text = value.child_value();
        } else if (kind == "true") {
            text = "1";
        } else if (kind == "false") {
            // Booleans become "1" and "0", so they can be read with number(), as rotationIsDir is.
            text = "0";
        } else if (kind == "key") {
            error = formatString("key \"%s\" has no value", node.child_value());
            return false;
        }
        // Other kinds (dict, array, data, date) carry nothing an emitter uses.
        out.values.insert_or_assign(node.child_value(), std::move(text));
        // Steps onto the value, so that the loop's own step moves past the whole pair.
        node = value;
    }
    return true;
}

Blend blendFrom(int source, int destination) {
    // Pictures stay straight (not premultiplied) here, so "one, one minus source alpha" - the
    // editors' default for premultiplied data - draws as ordinary alpha blending.
    if (destination == kGlOne) return Blend::Additive;
    (void)source;
    return Blend::Alpha;
}

}  // namespace

ParticleSystem::ParticleSystem() : m_impl(std::make_unique<Impl>()) {}

ParticleSystem::~ParticleSystem() = default;

// Never returns null: an unreadable or malformed file gives an empty emitter, which can still be
// placed in the scene.
std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    auto system = std::make_unique<ParticleSystem>();
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readAsset(file, AssetKind::Particles, bytes, why)) {
        RS_LOGE(kTag, "cannot read particle description \"%s\" (%s): the emitter stays empty",
                file.c_str(), why.c_str());
        return system;
    }
    system->loadDescription(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
    return system;
}

// Resets the emitter first and commits the new Config last, so a failure at any check leaves it
// empty even if an earlier description had loaded. Success also moves the node to the
// description's source position, so a caller wanting another position must set it afterwards.
bool ParticleSystem::loadDescription(std::string_view xml, const std::string& sourceName) {
    constexpr std::size_t kMaxTextureBytes = 16u << 20;
    constexpr int kMaxParticles = 10000;

    Impl& im = *m_impl;
    im.loaded = false;
    im.active = false;
    im.particles.clear();
    im.textureKey.clear();
    im.textureFromFile = false;
    im.seed(sourceName);

    auto fail = [&](const std::string& why) {
        RS_LOGE(kTag, "particle description \"%s\" is malformed: %s; the emitter stays empty",
                sourceName.c_str(), why.c_str());
        return false;
    };
    // Descriptions handed over whole (not read from a file) are held to the file's limit too.
    if (const std::uint64_t limit = assetSizeLimit(AssetKind::Particles); xml.size() > limit) {
        return fail(formatString("%zu bytes, past the limit of %llu", xml.size(),
                                 static_cast<unsigned long long>(limit)));
    }

    Description d;
    std::string error;
    if (!readPlist(xml, d, error)) return fail(error);
    if (!d.has("maxParticles")) return fail("no \"maxParticles\"");

    Impl::Config c;
    // Read as a float so that the range can be tested before converting to int.
    const float maxParticles = d.number("maxParticles", 0);
    if (maxParticles < 0 || maxParticles > kMaxParticles) {
        if (d.error.empty()) d.error = "\"maxParticles\" is outside 0..10000";
    }
    // An out-of-range value has only recorded an error so far; clamping keeps the conversion
    // defined until that error is checked below.
    c.maxParticles = static_cast<int>(std::clamp(maxParticles, 0.0f, float(kMaxParticles)));
    c.duration = d.number("duration", -1);
    c.life = d.number("particleLifespan", 0);
    c.lifeVar = d.number("particleLifespanVariance", 0);
    c.angle = d.number("angle", 0);
    c.angleVar = d.number("angleVariance", 0);
    c.startSize = d.number("startParticleSize", 0);
    c.startSizeVar = d.number("startParticleSizeVariance", 0);
    c.endSize = d.number("finishParticleSize", -1);
    c.endSizeVar = d.number("finishParticleSizeVariance", 0);
    c.startSpin = d.number("rotationStart", 0);
    c.startSpinVar = d.number("rotationStartVariance", 0);
    c.endSpin = d.number("rotationEnd", 0);
    c.endSpinVar = d.number("rotationEndVariance", 0);
    static constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        const std::string ch = kChannels[i];
        c.startColor[i] = d.number("startColor" + ch, 1);
        c.startColorVar[i] = d.number("startColorVariance" + ch, 0);
        c.endColor[i] = d.number("finishColor" + ch, 1);
        c.endColorVar[i] = d.number("finishColorVariance" + ch, 0);
    }
    c.posVar = {d.number("sourcePositionVariancex", 0), d.number("sourcePositionVariancey", 0)};
    c.emitterType = d.integer("emitterType", 0);
    c.gravity = {d.number("gravityx", 0), d.number("gravityy", 0)};
    c.speed = d.number("speed", 0);
    c.speedVar = d.number("speedVariance", 0);
    c.radialAccel = d.number("radialAcceleration", 0);
    c.radialAccelVar = d.number("radialAccelVariance", 0);
    c.tangentialAccel = d.number("tangentialAcceleration", 0);
    c.tangentialAccelVar = d.number("tangentialAccelVariance", 0);
    c.rotationIsDir = d.number("rotationIsDir", 0) != 0;
    c.startRadius = d.number("maxRadius", 0);
    c.startRadiusVar = d.number("maxRadiusVariance", 0);
    c.endRadius = d.number("minRadius", 0);
    c.endRadiusVar = d.number("minRadiusVariance", 0);
    c.rotatePerSecond = d.number("rotatePerSecond", 0);
    c.rotatePerSecondVar = d.number("rotatePerSecondVariance", 0);
    c.positionType = d.integer("positionType", 0);
    c.blend = blendFrom(d.integer("blendFuncSource", 770), d.integer("blendFuncDestination", 771));
    if (d.has("emissionRate")) {
        c.emissionRate = d.number("emissionRate", 0);
    } else {
        // Spreads maxParticles over one lifetime, so the emitter fills just as the first particles
        // die: 100 particles living 2 seconds give 50 per second. A life of zero gives no
        // emission.
        c.emissionRate = c.life > 0 ? static_cast<float>(c.maxParticles) / c.life : 0.0f;
    }
    const Vec2 source{d.number("sourcePositionx", 0), d.number("sourcePositiony", 0)};
    // Must come before the checks below: a malformed field holds its fallback by now and would
    // pass them unnoticed.
    if (!d.error.empty()) return fail(d.error);
    if (c.emitterType != 0 && c.emitterType != 1) return fail("\"emitterType\" is not 0 or 1");
    if (c.positionType < 0 || c.positionType > 2) return fail("\"positionType\" is not 0, 1 or 2");
    if (c.emissionRate < 0) return fail("\"emissionRate\" is negative");

    // The texture: the named file when it is there, else the picture inside the description.
    std::string textureFile = d.text("textureFileName");
    if (!textureFile.empty()) {
        const auto slash = sourceName.find_last_of('/');
        // A bare file name is looked for beside the description: "fx/fire.plist" naming
        // "spark.png" gives "fx/spark.png". A name with a slash is kept as written.
        if (slash != std::string::npos && textureFile.find('/') == std::string::npos) {
            textureFile = sourceName.substr(0, slash + 1) + textureFile;
        }
        // Tested after the folder is joined on, so the folder part taken from sourceName is
        // checked as well.
        if (!isSafeAssetName(textureFile)) {
            return fail("\"textureFileName\" is not a plain asset name");
        }
        if (namesANonFile(textureFile)) return fail("\"textureFileName\" is not a file");
    }
    const std::string embedded = d.text("textureImageData");
    std::vector<std::uint8_t> probe;
    std::string unread;  // the picture cache reports it, when it is the texture
    // Only embedded data asks whether the file is there: a file alone is read once, by the
    // picture cache.
    const bool fileThere = !embedded.empty() && !textureFile.empty() &&
                           readAsset(textureFile, AssetKind::Picture, probe, unread);
    if (!embedded.empty() && !fileThere) {
        // This limits the encoded text; the inflated result is held to the same 16 MiB separately.
        if (embedded.size() > kMaxTextureBytes) return fail("\"textureImageData\" is too large");
        std::vector<std::uint8_t> raw;
        if (!base64Decode(embedded, raw)) return fail("\"textureImageData\" is not base64");
        std::vector<std::uint8_t> png;
        // Looks for a gzip or zlib header. A PNG starts with 0x89, so an uncompressed picture
        // falls through to the other branch.
        if (raw.size() >= 2 && ((raw[0] == 0x1f && raw[1] == 0x8b) || raw[0] == 0x78)) {
            if (!inflateBytes(raw, kMaxTextureBytes, png)) {
                return fail("\"textureImageData\" does not inflate");
            }
        } else {
            png = std::move(raw);
        }
        PixelSize size;
        // The size is read from the PNG data and judged before the picture goes to the cache, so
        // an oversized one is refused without being decoded.
        if (!pngSize(png.data(), png.size(), size)) {
            return fail("\"textureImageData\" is not a PNG picture");
        }
        const std::string refusal = pictureSizeRefusal(size);
        if (!refusal.empty()) return fail("\"textureImageData\" is " + refusal);
        // The suffix keeps the key apart from that of a picture file. Descriptions loaded under
        // the same source name share this key.
        const std::string key = sourceName + "#textureImageData";
        if (!Director::get().images().addImageData(key, png)) {
            return fail("\"textureImageData\" cannot be decoded");
        }
        im.textureKey = key;
    } else if (!textureFile.empty()) {
        // A missing file is the picture cache's business: it reports it and shows a placeholder.
        im.textureFromFile = true;
        im.textureFile.choose(textureFile, scaleX(), scaleY());
        im.textureKey = im.textureFile.file();
    } else {
        return fail("no \"textureFileName\" or \"textureImageData\"");
    }
    // Nothing can fail from here on, so the texture fields and the Config change together.
    im.textureSize = Director::get().images().imageSize(im.textureKey);

    im.cfg = c;
    im.loaded = true;
    im.active = true;
    im.elapsed = 0;
    im.emitCounter = 0;
    im.particles.reserve(static_cast<std::size_t>(c.maxParticles));
    setPosition(source);
    return true;
}

std::size_t ParticleSystem::particleCount() const {
    return m_impl->particles.size();
}

// Tells whether a description is loaded, not whether particles are alive; a loaded emitter with no
// particles is not empty.
bool ParticleSystem::isEmpty() const {
    return !m_impl->loaded;
}

// Turns false once the duration is over, though particles already emitted live on and are still
// drawn.
bool ParticleSystem::isActive() const {
    return m_impl->loaded && m_impl->active;
}

// A new scale may select another picture file. The key and size are refreshed together because
// draw takes the particles' proportions from the size. Embedded textures have a single picture and
// are left alone.
void ParticleSystem::scaleChanged() {
    Impl& im = *m_impl;
    if (!im.textureFromFile || !im.textureFile.rescale(scaleX(), scaleY())) return;
    im.textureKey = im.textureFile.file();
    im.textureSize = Director::get().images().imageSize(im.textureKey);
}

const std::string& ParticleSystem::textureKey() const {
    return m_impl->textureKey;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // A node can enter the scene more than once, and the flag keeps the update from being
    // scheduled again each time.
    if (!m_impl->updateScheduled) {
        m_impl->updateScheduled = true;
        scheduleUpdate();
    }
}

// Rolls a new particle's start values and rates of change. The order and number of random11 calls
// fix the sequence, so adding, removing or moving one changes every later value for the same
// source name.
void ParticleSystem::Impl::emit(const ParticleSystem& self) {
    const Config& c = cfg;
    Particle p{};
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());
    p.pos = {c.posVar.x * random11(), c.posVar.y * random11()};
    // Free particles remember their birth point in world space and relative ones in the parent's,
    // so they do not follow the emitter's later moves there. Grouped particles store none and move
    // with the node.
    if (c.positionType == 0) {
        p.birth = self.nodeToWorld().apply({0, 0});
    } else if (c.positionType == 1) {
        p.birth = self.position();
    }
    for (int i = 0; i < 4; ++i) {
        // Both ends are clamped before the rate is worked out, so a large variance cannot push the
        // fade outside 0..1.
        const float start = std::clamp(c.startColor[i] + c.startColorVar[i] * random11(), 0.f, 1.f);
        const float end = std::clamp(c.endColor[i] + c.endColorVar[i] * random11(), 0.f, 1.f);
        p.color[i] = start;
        p.deltaColor[i] = p.timeToLive > 0 ? (end - start) / p.timeToLive : 0.0f;
    }
    const float startSize = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    p.size = startSize;
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, c.endSize + c.endSizeVar * random11());
        p.deltaSize = p.timeToLive > 0 ? (endSize - startSize) / p.timeToLive : 0.0f;
    }
    const float startSpin = c.startSpin + c.startSpinVar * random11();
    const float endSpin = c.endSpin + c.endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = p.timeToLive > 0 ? (endSpin - startSpin) / p.timeToLive : 0.0f;
    const float angle = (c.angle + c.angleVar * random11()) * kPi / 180.0f;
    if (c.emitterType == 0) {
        const float speed = c.speed + c.speedVar * random11();
        p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
        // Negated because rotation is clockwise in degrees while atan2 is counter-clockwise: a
        // direction of (0, 1) gives -90. This replaces the start spin, but deltaRotation still
        // applies.
        if (c.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.0f / kPi;
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * random11();
        const float endRadius = c.endRadius + c.endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = p.timeToLive > 0 ? (endRadius - startRadius) / p.timeToLive : 0.0f;
        p.angle = angle;
        // Despite its name the field holds radians per second, the unit advance needs to add it to
        // the angle.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * random11()) * kPi / 180.0f;
        // Replaces the random offset chosen above, so the position variance does not move
        // particles in radius mode. Angle 0 with radius 10 starts at (-10, 0).
        p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    // Dropped only after all the draws, so a particle that dies at birth still uses up its share
    // of the random sequence.
    if (p.timeToLive > 0) particles.push_back(p);
}

// Ages and moves the particles. Removal copies the last particle into the gap, which avoids
// shifting the rest but does not preserve their order.
void ParticleSystem::Impl::advance(float dt) {
    for (std::size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles.back();
            particles.pop_back();
            // The index stays put, because the particle just moved into this slot has not been
            // aged yet.
            continue;
        }
        if (cfg.emitterType == 0) {
            Vec2 radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // At the exact centre there is no outward direction, and dividing by the length would
            // not be finite.
            if (len > 0) radial = p.pos * (1.0f / len);
            // The radial direction turned a quarter: position (3, 4) gives radial (0.6, 0.8) and
            // tangential (-0.8, 0.6).
            const Vec2 tangential = Vec2{-radial.y, radial.x} * p.tangentialAccel;
            const Vec2 accel = radial * p.radialAccel + tangential + cfg.gravity;
            // Velocity changes before position, so this frame's acceleration already affects this
            // frame's move.
            p.dir = p.dir + accel * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is recomputed from angle and radius each time, so rounding errors do
            // not build up in it.
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        for (int k = 0; k < 4; ++k) p.color[k] += p.deltaColor[k] * dt;
        // Rounding in the summed steps could take a shrinking size just below zero.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

// Emits first, then ages everything, so new particles also lose this frame's dt. With emission
// over, the remaining particles still move and die.
void ParticleSystem::update(float dt) {
    Impl& im = *m_impl;
    if (!im.loaded) return;
    if (im.active && im.cfg.emissionRate > 0) {
        // Seconds per particle, despite the name. At 50 particles per second it is 0.02, so a
        // frame of 0.05 emits two and carries about 0.01 over.
        const float rate = 1.0f / im.cfg.emissionRate;
        const auto cap = static_cast<std::size_t>(im.cfg.maxParticles);
        // A full emitter saves up no time, so freed places are not refilled by a burst of stored
        // emission.
        if (im.particles.size() < cap) im.emitCounter += dt;
        // At most one emitter's worth a frame: with a huge rate the subtraction below no longer
        // changes the counter, and particles that die at birth never fill the cap.
        for (std::size_t tries = 0;
             tries < cap && im.particles.size() < cap && im.emitCounter > rate; ++tries) {
            im.emit(*this);
            im.emitCounter -= rate;
        }
        // Particles that die at birth must not let the counter grow without end.
        im.emitCounter = std::min(im.emitCounter, rate * static_cast<float>(cap) + rate);
    }
    im.elapsed += dt;
    // Tested after this frame's emission, so even a duration of zero can emit during the first
    // update.
    if (im.active && im.cfg.duration >= 0 && im.elapsed > im.cfg.duration) im.active = false;
    im.advance(dt);
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world) {
    Impl& im = *m_impl;
    if (!im.loaded || im.particles.empty()) return;
    // Where each particle's birth point lies in this node's space now.
    Affine worldToNode;
    Affine parentToNode;
    // Free particles are anchored in the world, so their birth points are brought back through the
    // node's current transform, which item.world applies again below.
    if (im.cfg.positionType == 0) worldToNode = world.inverse();
    if (im.cfg.positionType == 1) parentToNode = nodeToParent().inverse();
    // A particle's size is its width, and the height follows the picture: a 64 by 32 texture at
    // size 20 draws 20 by 10. An unknown width falls back to a square.
    const float aspect =
        im.textureSize.width > 0 ? im.textureSize.height / im.textureSize.width : 1.0f;
    // A class variant is drawn widened to undo this node's squeeze, which a particle's turn
    // would carry onto its height: each one turns where the squeeze is undone, so it shows
    // round at every angle. The base turns in the node's own space, as ever.
    float squeeze = 1.0f;
    // The zero tests matter because squeeze is divided by below and is itself a quotient of the
    // two scales.
    if (im.textureFromFile && im.textureFile.showsVariant() && scaleX() != 0 && scaleY() != 0) {
        squeeze = std::fabs(scaleX() / scaleY());
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.node = this;
    item.content = im.textureKey;
    item.blend = im.cfg.blend;
    // The clamp is needed because colours built from summed steps can drift slightly outside 0..1,
    // and 256 would wrap to 0 in a byte.
    auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // One DrawItem is reused for all particles; only the transform, size and tint change between
    // them.
    for (const Impl::Particle& p : im.particles) {
        if (p.size <= 0) continue;
        Vec2 at = p.pos;
        if (im.cfg.positionType == 0) at = at + worldToNode.apply(p.birth);
        if (im.cfg.positionType == 1) at = at + parentToNode.apply(p.birth);
        const float w = p.size;
        const float h = p.size * aspect;
        const float r = p.rotation * kPi / 180.0f;
        const float cs = std::cos(r);
        const float sn = std::sin(r);
        // Clockwise rotation about the particle's centre, between undoing the squeeze and
        // doing it again.
        Affine local;
        local.a = cs;
        local.b = -sn * squeeze;
        local.c = sn / squeeze;
        local.d = cs;
        // Places the centre of the w by h rectangle at `at`. With a quarter turn, no squeeze and w
        // = h = 2 at the origin, the translation is (-1, 1), and the centre (1, 1) lands on (0,
        // 0).
        local.tx = at.x - (local.a * w / 2 + local.c * h / 2);
        local.ty = at.y - (local.b * w / 2 + local.d * h / 2);
        item.world = world * local;
        item.size = {w, h};
        item.tint = {channel(p.color[0]), channel(p.color[1]), channel(p.color[2]),
                     channel(p.color[3])};
        renderer.draw(item);
    }
}

}  // namespace rs
