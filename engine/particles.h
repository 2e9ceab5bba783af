#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"

namespace rs {

/// A particle emitter loaded from an XML property-list emitter description.
/// A description that cannot be loaded logs an error and gives an emitter that emits nothing.
class ParticleSystem : public Node {
public:
    ParticleSystem();
    ~ParticleSystem() override;
    /// Loads the named asset file.
    static std::unique_ptr<ParticleSystem> create(const std::string& file);
    /// Loads a description from its text; false (logged) when it is not a valid description.
    bool loadDescription(std::string_view xml, const std::string& sourceName);

    std::size_t particleCount() const;
    bool isEmpty() const;
    /// Still emitting: loaded, and its duration (if any) not yet over.
    bool isActive() const;
    /// The picture the particles show: a file (relative to the asset root, chosen as a
    /// sprite's picture is), or the key of an embedded texture.
    const std::string& textureKey() const;
    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& world) override;

    struct Impl;

protected:
    void scaleChanged() override;

private:
    std::unique_ptr<Impl> m_impl;
};

/// Standard base64 (whitespace ignored). False on any other character or a bad final group.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out);
/// Inflates gzip or zlib data into at most `maxOut` bytes; false when it is not a whole,
/// valid stream or would be larger.
bool inflateBytes(const std::vector<std::uint8_t>& in, std::size_t maxOut,
                  std::vector<std::uint8_t>& out);

}  // namespace rs
