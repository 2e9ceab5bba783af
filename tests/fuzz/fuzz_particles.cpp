// Emitter descriptions from any bytes: loading must refuse or accept without a fault, and an
// accepted emitter must run and draw.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/renderer.h"

namespace {

class Quiet : public rs::LogSink {
public:
    void write(rs::LogLevel, std::string_view, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Quiet quiet;
    rs::setLogSink(&quiet);
    rs::setAssetRoot(ROWSHIFT_ASSET_DIR);
    // Headless backends that read the real assets' picture sizes.
    rs::Director::get().reset(rs::Backends{});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rs::ParticleSystem particles;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    if (!particles.loadDescription(xml, "fuzz.plist")) {
        if (!particles.isEmpty()) __builtin_trap();  // refused, yet loaded
        return 0;
    }
    rs::NullRenderer renderer;
    const rs::Affine world = rs::Affine::identity();
    // A few ordinary frames, one long stall, and a frame of nothing.
    const float steps[] = {1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f, 0.0f, 1.0f / 60};
    for (const float dt : steps) {
        particles.update(dt);
        renderer.beginFrame(rs::Size{1080, 1920}, world);
        particles.draw(renderer, world);
        renderer.endFrame();
    }
    return 0;
}
