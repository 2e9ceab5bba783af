// Drawing overhead: the engine drawing a frame of the game (Director::render(): the scene walk,
// the SDL backend, SDL's software renderer at 1080 x 1920 off-screen) against plain SDL2 code
// drawing the same textured quads in the same order through the same renderer. All draw the
// same frozen frame, in turns in one loop, so the ratios are measured side by side; the
// canvases are compared pixel for pixel so all really drew the same thing.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/programs/plain_sdl.h"
#include "bench/quads.h"
#include "bench/scenes.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"

namespace rs::bench {
namespace {

using Kind = Scenario::Kind;
using Clock = std::chrono::steady_clock;

/// Hands the items to the SDL renderer once drawing is on, so the scenario's warm-up (seconds of
/// frames) costs no drawing. One forwarding call per item is all it adds to the engine's side.
class GateRenderer : public Renderer {
public:
    explicit GateRenderer(std::unique_ptr<SdlRenderer> inner) : m_inner(std::move(inner)) {}
    void beginFrame(Size surface, const Affine& designToSurface) override {
        if (m_on) m_inner->beginFrame(surface, designToSurface);
    }
    void draw(const DrawItem& item) override {
        if (m_on) m_inner->draw(item);
    }
    void endFrame() override {
        if (m_on) m_inner->endFrame();
    }
    void turnOn() { m_on = true; }
    SdlRenderer& inner() { return *m_inner; }

private:
    std::unique_ptr<SdlRenderer> m_inner;
    bool m_on = false;
};

/// Pixels of two ARGB canvases of one size that differ in any channel.
std::int64_t differingPixels(SDL_Surface* a, SDL_Surface* b) {
    if (a == nullptr || b == nullptr || a->w != b->w || a->h != b->h) return -1;
    std::int64_t differ = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = reinterpret_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; x += 4) {
            for (int c = 0; c < 4; ++c) {
                if (ra[x + c] != rb[x + c]) {
                    if (differ == 0 && std::getenv("RS_BENCH_DUMP") != nullptr) {
                        std::fprintf(stderr, "first difference at %d,%d\n", x / 4, y);
                    }
                    ++differ;
                    break;
                }
            }
        }
    }
    return differ;
}

void drawFrame(benchmark::State& state, Kind kind) {
    if (SDL_WasInit(0) == 0 && SDL_Init(0) != 0) {
        state.SkipWithError("SDL does not start");
        return;
    }
    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    std::unique_ptr<SdlRenderer> renderer =
        SdlRenderer::createOffscreen(kSurfaceWidth, kSurfaceHeight, *images, *fonts);
    if (renderer == nullptr) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    auto gate = std::make_unique<GateRenderer>(std::move(renderer));
    GateRenderer* gated = gate.get();
    SdlRenderer* engine = &gate->inner();
    Backends backends;
    backends.renderer = std::move(gate);
    backends.images = std::move(images);
    backends.fonts = std::move(fonts);
    Scenario s(kind, std::move(backends));
    if (!s.ok()) {
        state.SkipWithError("the scenario did not start");
        return;
    }
    Director& director = Director::get();

    QuadCapture capture;
    const std::vector<plain::Quad>& quads = capture.capture();
    // The plain code twice: each quad scaled by SDL as it is drawn, and each picture scaled
    // once to its size on screen before (what the engine's software renderer does).
    plain::Canvas canvas;
    plain::Canvas prescaled;
    std::string error;
    if (!canvas.open(kSurfaceWidth, kSurfaceHeight, error) ||
        !canvas.load(ROWSHIFT_ASSET_DIR, quads, error) ||
        !prescaled.open(kSurfaceWidth, kSurfaceHeight, error) ||
        !prescaled.load(ROWSHIFT_ASSET_DIR, quads, error, true)) {
        state.SkipWithError(error.c_str());
        return;
    }
    gated->turnOn();
    // Three frames: the renderer keeps scaled copies of pictures that hold their size, from the
    // second frame on; the check is of the frames the loop below draws.
    for (int i = 0; i < 3; ++i) director.render();
    canvas.draw();
    prescaled.draw();
    SurfacePtr drawn = engine->captureFrame();
    std::int64_t differ = differingPixels(drawn.get(), canvas.surface());
    const std::int64_t differPrescaled = differingPixels(drawn.get(), prescaled.surface());
    if (differ == 0) differ = differPrescaled;
    // A few pixels of rounding at the edge of a turned picture may differ.
    if (std::getenv("RS_BENCH_DUMP") != nullptr) {
        const std::string base = std::string("/tmp/draw_") + Scenario::name(kind);
        IMG_SavePNG(drawn.get(), (base + "_engine.png").c_str());
        IMG_SavePNG(canvas.surface(), (base + "_plain.png").c_str());
        IMG_SavePNG(prescaled.surface(), (base + "_prescaled.png").c_str());
        std::fprintf(stderr, "%s: %lld pixels differ\n", Scenario::name(kind),
                     static_cast<long long>(differ));
    }
    if (differ < 0 || differ > kSurfaceWidth * kSurfaceHeight / 1000) {
        state.SkipWithError("the plain code did not draw the engine's frame");
        return;
    }

    double engineSeconds = 0;
    double plainSeconds = 0;
    double prescaledSeconds = 0;
    int turn = 0;
    for (auto _ : state) {
        // The three take turns at going first, so none always finds the caches warm.
        double times[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int who = (turn + k) % 3;
            const auto start = Clock::now();
            if (who == 0) {
                director.render();
            } else if (who == 1) {
                canvas.draw();
            } else {
                prescaled.draw();
            }
            times[who] = std::chrono::duration<double>(Clock::now() - start).count();
        }
        turn = (turn + 1) % 3;
        engineSeconds += times[0];
        plainSeconds += times[1];
        prescaledSeconds += times[2];
        state.SetIterationTime(times[0]);
    }
    const QuadCounts counts = countQuads(quads);
    const auto perFrame = [](double seconds) {
        return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
    };
    state.counters["plain_us"] = perFrame(plainSeconds);
    state.counters["prescaled_us"] = perFrame(prescaledSeconds);
    // The engine's overhead: against plain code doing the same SDL work (pictures scaled once).
    state.counters["ratio"] = prescaledSeconds > 0 ? engineSeconds / prescaledSeconds : 0;
    // What the scaled copies gain: against plain code that has SDL scale every copy.
    state.counters["ratio_unscaled"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
    state.counters["draws"] = counts.draws;
    state.counters["tex_switches"] = counts.textureSwitches;
    state.counters["textures"] = counts.distinctTextures;
    state.counters["triangle_quads"] = capture.triangleQuads();
    state.counters["scaled_copies"] = static_cast<double>(engine->scaledCopiesKept());
    state.counters["diff_px"] = static_cast<double>(differ);
}

BENCHMARK_CAPTURE(drawFrame, menu, Kind::Menu)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFrame, puzzle, Kind::Puzzle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFrame, result, Kind::Result)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs::bench
