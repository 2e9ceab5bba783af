// Drawing on engine/gl: the engine drawing a frame of each busy state (Director::render(): the
// scene walk and engine/gl on OpenGL ES 3, here Mesa's llvmpipe on a headless EGL context)
// against the software renderer drawing the same frame (SDL2's, as headless runs draw) and
// against the floor, a plain OpenGL ES program that draws the same quads (bench/plain_gl.h).
// All three draw the same frozen frame in turns in one loop; every GL frame ends in glFinish,
// so its time is the drawing's, not the queueing's. The floor's frame is checked to be the
// engine's, pixel for pixel.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/plain_gl.h"
#include "bench/scenes.h"
#include "desktop/gl_drawing.h"
#include "engine/gl/gl_renderer.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_pixel_sources.h"
#include "engine/sdl/sdl_renderer.h"

namespace rs::bench {
namespace {

using Kind = Scenario::Kind;
using Clock = std::chrono::steady_clock;

/// Hands the items to whichever renderer is chosen; none during the scenario's warm-up.
class Switch : public Renderer {
public:
    // Not owned. drawFrame() points it at the capture, engine/gl or the software renderer before
    // each render; while it is null the three calls below drop the frame.
    Renderer* target = nullptr;
    void beginFrame(Size surface, const Affine& designToSurface) override {
        if (target != nullptr) target->beginFrame(surface, designToSurface);
    }
    void draw(const DrawItem& item) override {
        if (target != nullptr) target->draw(item);
    }
    void endFrame() override {
        if (target != nullptr) target->endFrame();
    }
};

/// The frame's quads as the floor takes them: vertices in surface pixels and runs of one
/// texture and blend, with the textures made in the floor from the same pixels.
class FloorCapture : public Renderer {
public:
    // Makes a one-pixel white texture for items that carry no picture: the floor's shader
    // multiplies texture by tint, so white leaves the plain tint and one program serves all quads.
    // The floor must already have a current GL context here, and the floor and both sources must
    // outlive the capture.
    FloorCapture(plaingl::Floor& floor, PictureSource& pictures, TextSource& text)
        : m_floor(floor), m_pictures(pictures), m_text(text) {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        m_white = m_floor.texture(white, 1, 1);
    }
    // Four vertices a quad, in drawing order; runs count in quads, so quad n starts at vertex 4n.
    std::vector<plaingl::Vertex> vertices;
    std::vector<plaingl::Run> runs;

    // Starts the lists afresh, so they hold just the last frame captured. The textures in m_made
    // stay, and a second capture would reuse them.
    void beginFrame(Size /*surface*/, const Affine& designToSurface) override {
        m_toSurface = designToSurface;
        vertices.clear();
        runs.clear();
    }
    void draw(const DrawItem& item) override {
        // Items that would leave no mark add no quad. Written as !(x > 0), the size test also
        // turns away NaN.
        if (item.tint.a == 0 || !(item.size.width > 0) || !(item.size.height > 0)) return;
        // Takes the item's own coordinates to the design and then to surface pixels, so the floor
        // has no matrix left to apply.
        const Affine m = m_toSurface * item.world;
        GLuint texture = m_white;
        if (item.kind == DrawItem::Kind::Image) {
            const std::string key(item.content);
            auto it = m_made.find(key);
            if (it == m_made.end()) {
                const RgbaView p = m_pictures.pixels(key);
                it = m_made.emplace(key, m_floor.texture(p.rgba, p.width, p.height)).first;
            }
            texture = it->second;
        } else if (item.kind == DrawItem::Kind::Text) {
            if (item.content.empty()) return;
            // The root of the determinant is the scale the text gets on screen, whatever its
            // rotation. With a = d = 1.5 and b = c = 0 the determinant is 2.25 and the scale 1.5,
            // so a font size of 40 is rasterised at 60 pixels.
            const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
            const int px =
                std::clamp(static_cast<int>(std::lround(item.fontSize * scale)), 1, 1024);
            // The pixel size is part of the key because the same words at another scale need a
            // texture of their own: "Go" at 60 pixels is stored as "Go@60".
            const std::string key = std::string(item.content) + "@" + std::to_string(px);
            auto it = m_made.find(key);
            if (it == m_made.end()) {
                RgbaImage image;
                // Text that cannot be rasterised is left out, with no quad and no entry in the
                // map.
                if (!m_text.rasterise(item.font, px, item.content, image)) return;
                it = m_made
                         .emplace(key,
                                  m_floor.texture(image.pixels.data(), image.width, image.height))
                         .first;
            }
            texture = it->second;
        }
        const auto blend = item.blend == Blend::Additive        ? plaingl::Blend::Additive
                           : item.blend == Blend::Premultiplied ? plaingl::Blend::Premultiplied
                                                                : plaingl::Blend::Alpha;
        // The corners go round the quad, which the floor's index pattern 0 1 2, 0 2 3 relies on to
        // make two triangles that cover it.
        const Vec2 corners[4] = {{0, 0},
                                 {item.size.width, 0},
                                 {item.size.width, item.size.height},
                                 {0, item.size.height}};
        // Pixels are uploaded top row first, so v = 0 is the picture's top row. The corners at y =
        // 0 take v = 1, the bottom row, because y grows upwards in the item and on the surface.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = m.apply(corners[i]);
            vertices.push_back(plaingl::Vertex{p.x, p.y, uv[i][0], uv[i][1], item.tint.r,
                                               item.tint.g, item.tint.b, item.tint.a});
        }
        // The quad's four vertices are already in the list: with 8 vertices this is 8 / 4 - 1 =
        // quad 1.
        const int quad = static_cast<int>(vertices.size() / 4) - 1;
        // Only the last run may grow. Blending depends on the order of drawing, so quads with
        // textures A A B A become three runs (A from 0, count 2; B from 2, count 1; A from 3,
        // count 1) and the last A is not moved up to the first.
        if (!runs.empty() && runs.back().texture == texture && runs.back().blend == blend) {
            ++runs.back().count;
        } else {
            runs.push_back(plaingl::Run{texture, blend, quad, 1});
        }
    }
    void endFrame() override {}

private:
    plaingl::Floor& m_floor;
    PictureSource& m_pictures;
    TextSource& m_text;
    GLuint m_white = 0;
    Affine m_toSurface;
    // Texture ids by picture name or by text and size. The floor owns the textures and deletes
    // them; this map only finds them again.
    std::map<std::string, GLuint> m_made;
};

// Captures the frozen frame once as quads, warms up all three ways of drawing it, checks the
// floor's pixels against the engine's, and only then times them. Each failed step skips the case
// with an error instead of reporting figures.
void drawFrame(benchmark::State& state, Kind kind) {
    if (SDL_WasInit(0) == 0 && SDL_Init(0) != 0) {
        state.SkipWithError("SDL does not start");
        return;
    }
    std::string error;
    // Static, so the cases share one context, made by the first of them. The GL objects below are
    // made anew for each case.
    static std::unique_ptr<desktop::HeadlessGlContext> context =
        desktop::HeadlessGlContext::create(error);
    if (context == nullptr) {
        state.SkipWithError(("no headless OpenGL ES 3 context: " + error).c_str());
        return;
    }
    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    // The sources and the software renderer are given the caches themselves, not the pointers.
    // Moving the unique_ptrs into the backends below changes the owner but not the address, so
    // these references hold.
    SdlPictureSource pictures(*images);
    SdlTextSource text(*fonts);
    auto frame = GlFramebuffer::create(kSurfaceWidth, kSurfaceHeight);
    auto gl = GlRenderer::create(pictures, text);
    auto software = SdlRenderer::createOffscreen(kSurfaceWidth, kSurfaceHeight, *images, *fonts);
    if (frame == nullptr || gl == nullptr || software == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    gl->setTarget(frame->id(), 0, 0, kSurfaceWidth, kSurfaceHeight);
    auto chosen = std::make_unique<Switch>();
    // Kept before ownership moves to the backends, since the target has to be changed during the
    // run.
    Switch* route = chosen.get();
    Backends backends;
    backends.renderer = std::move(chosen);
    backends.images = std::move(images);
    backends.fonts = std::move(fonts);
    {
        // The inner block ends the scenario, the floor and the capture before gl is released
        // below.
        Scenario s(kind, std::move(backends));
        if (!s.ok()) {
            state.SkipWithError("the scenario did not start");
            return;
        }
        Director& director = Director::get();
        plaingl::Floor floor;
        // 16384 quads is the most that 16-bit indices reach: 16384 * 4 = 65536 vertices, the last
        // of them number 65535.
        if (!floor.open(kSurfaceWidth, kSurfaceHeight, 16384, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        FloorCapture capture(floor, pictures, text);
        // One render fills the lists. The scenario is not stepped after this, so the same vertices
        // and runs serve for the check and for every timed turn.
        route->target = &capture;
        director.render();
        // Warm: textures made, text rasterised, the software renderer's scaled copies kept.
        for (int i = 0; i < 3; ++i) {
            route->target = gl.get();
            director.render();
            route->target = software.get();
            director.render();
            floor.draw(capture.vertices, capture.runs);
        }
        glFinish();
        RgbaImage engineFrame;
        gl->readPixels(engineFrame);  // top row first
        std::vector<std::uint8_t> floorFrame;
        floor.read(floorFrame);  // bottom row first
        std::int64_t differ = 0;
        const std::size_t row = static_cast<std::size_t>(kSurfaceWidth) * 4;
        for (int y = 0; y < kSurfaceHeight; ++y) {
            const std::uint8_t* a = &engineFrame.pixels[static_cast<std::size_t>(y) * row];
            // The two read-backs have opposite row orders, so row y is compared with row height -
            // 1 - y: at a height of 1920, row 0 with row 1919.
            const std::uint8_t* b =
                &floorFrame[static_cast<std::size_t>(kSurfaceHeight - 1 - y) * row];
            for (std::size_t x = 0; x < row; x += 4) {
                // Adds 1 for a pixel however many of its four bytes differ.
                differ += !std::equal(a + x, a + x + 4, b + x);
            }
        }
        // No tolerance: a single differing pixel skips the case, so diff_px below is 0 whenever it
        // is reported.
        if (differ != 0) {
            state.SkipWithError("the floor did not draw the engine's frame");
            return;
        }

        double seconds[3] = {0, 0, 0};    // engine/gl, software, floor
        double submitted[3] = {0, 0, 0};  // until the GL calls are made, before glFinish
        int turn = 0;
        for (auto _ : state) {
            double times[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                // Rotates who goes first, so none always runs after the same neighbour: with turn
                // = 1 the order is software, floor, engine/gl.
                const int who = (turn + k) % 3;
                const auto start = Clock::now();
                if (who == 0) {
                    route->target = gl.get();
                    director.render();
                } else if (who == 1) {
                    route->target = software.get();
                    director.render();
                } else {
                    floor.draw(capture.vertices, capture.runs);
                }
                submitted[who] += std::chrono::duration<double>(Clock::now() - start).count();
                // The software renderer leaves no GL work to wait for. For the other two the wait
                // counts, and as start is unchanged the full time includes the submission.
                if (who != 1) glFinish();
                times[who] = std::chrono::duration<double>(Clock::now() - start).count();
            }
            turn = (turn + 1) % 3;
            for (int k = 0; k < 3; ++k) seconds[k] += times[k];
            // Only the engine's GL frame is the benchmark's own time; the other two appear as
            // counters.
            state.SetIterationTime(times[0]);
        }
        route->target = nullptr;
        const auto perFrame = [](double total) {
            // The total in seconds becomes microseconds, and the library divides it by the
            // iterations: 0.02 s over 10 iterations gives 2000.
            return benchmark::Counter(total * 1e6, benchmark::Counter::kAvgIterations);
        };
        state.counters["software_us"] = perFrame(seconds[1]);
        state.counters["floor_us"] = perFrame(seconds[2]);
        // The CPU's part: the engine's scene walk and quads, and the floor's bare GL calls.
        state.counters["gl_submit_us"] = perFrame(submitted[0]);
        state.counters["floor_submit_us"] = perFrame(submitted[2]);
        // A ratio of totals over the whole loop, so one odd frame weighs little; 0 stands for no
        // time measured.
        state.counters["gl/floor"] = seconds[2] > 0 ? seconds[0] / seconds[2] : 0;
        state.counters["gl/software"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
        state.counters["quads"] = gl->lastFrame().quads;
        state.counters["draw_calls"] = gl->lastFrame().drawCalls;
        state.counters["binds"] = gl->lastFrame().textureBinds;
        state.counters["diff_px"] = static_cast<double>(differ);
    }
    // Released while the context and the sources it was created with still exist.
    gl.reset();
    Director::get().reset(Backends{});
}

// Manual time is needed because each iteration draws three frames, and the loop's own clock would
// count them all.
BENCHMARK_CAPTURE(drawFrame, menu, Kind::Menu)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFrame, puzzle, Kind::Puzzle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawFrame, result, Kind::Result)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs::bench
