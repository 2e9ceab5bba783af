// A new game with warm caches, as the replay button makes one: the puzzle screen's scene built
// by its factory while a game runs, with the real picture and font caches (every picture of the
// screen already decoded by the game before), and later dropped.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/transition.h"

#include "bench/scenes.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"

namespace rs::bench {
namespace {

using Clock = std::chrono::steady_clock;

void newGame(benchmark::State& state) {
    if (SDL_WasInit(0) == 0 && SDL_Init(0) != 0) {
        state.SkipWithError("SDL does not start");
        return;
    }
    auto cache = std::make_unique<SdlImageCache>();
    SdlImageCache* images = cache.get();
    Backends backends;
    backends.images = std::move(cache);
    backends.fonts = std::make_unique<SdlFontCache>();
    // A game in play: its pictures and font are in the caches, as after the first game.
    Scenario game(Scenario::Kind::Puzzle, std::move(backends));
    if (!game.ok()) {
        state.SkipWithError("the scenario did not start");
        return;
    }
    const int decodesBefore = images->decodeCount();
    double dropSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<Scene> scene = Play_Screen::makeScene();
        const auto built = Clock::now();
        benchmark::DoNotOptimize(scene.get());
        scene.reset();
        dropSeconds += std::chrono::duration<double>(Clock::now() - built).count();
        state.SetIterationTime(std::chrono::duration<double>(built - start).count());
    }
    const int decodes = images->decodeCount() - decodesBefore;
    if (decodes != 0) state.SkipWithError("a new game decoded a picture again");
    state.counters["drop_us"] =
        benchmark::Counter(dropSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["decodes"] = decodes;
}

/// The whole replay, drawn: the replay button pressed in a game in play, the 0.5 s fade, and the
/// new game's first frames, with the SDL software renderer at 1080 x 1920. Timed: the whole
/// replay from the button's touch to the new game running alone; within it, the touch (it
/// builds the new game), and the fade's first frame that shows the new game against the frame
/// after it. Counted: what the renderer had to make for the new game.
void replay(benchmark::State& state) {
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
    SdlImageCache* decoded = images.get();
    SdlRenderer* drawing = renderer.get();
    Backends backends;
    backends.renderer = std::move(renderer);
    backends.images = std::move(images);
    backends.fonts = std::move(fonts);
    Scenario game(Scenario::Kind::Puzzle, std::move(backends));
    if (!game.ok()) {
        state.SkipWithError("the scenario did not start");
        return;
    }
    Director& director = Director::get();
    const int decodesBefore = decoded->decodeCount();
    double buildSeconds = 0;
    double firstFrames = 0;
    double nextFrames = 0;
    double rasterised = 0;
    double scaled = 0;
    for (auto _ : state) {
        Play_Screen* old = runningLayer<Play_Screen>();
        if (old == nullptr) {
            state.SkipWithError("no game in play");
            return;
        }
        // A game in play: the first tap starts it.
        const Vec2 start = pixelOf(old->screenPoint(384, 760));
        director.touchBegan(0, start);
        director.step(kFrame);
        director.touchEnded(0, start);
        const int textBefore = drawing->textRasterisations();
        const int scaledBefore = drawing->scaledCopiesMade();
        // The replay button's touch builds the new game and asks for the fade.
        const Vec2 button = pixelOf(old->Replay_Btn->position());
        const auto pressed = Clock::now();
        director.touchBegan(0, button);
        buildSeconds += std::chrono::duration<double>(Clock::now() - pressed).count();
        director.step(kFrame);
        director.touchEnded(0, button);
        // The fade's frames until it shows the new game: that first frame is timed.
        bool shown = false;
        for (int i = 0; i < 60 && !shown; ++i) {
            const auto* fade = dynamic_cast<const Transition*>(director.runningScene());
            shown = fade == nullptr || fade->elapsed() + kFrame >= fade->duration() / 2;
            const auto frameStart = Clock::now();
            director.step(kFrame);
            if (shown)
                firstFrames += std::chrono::duration<double>(Clock::now() - frameStart).count();
        }
        const auto* fade = dynamic_cast<const Transition*>(director.runningScene());
        if (fade != nullptr) {
            const auto frameStart = Clock::now();
            director.step(kFrame);
            nextFrames += std::chrono::duration<double>(Clock::now() - frameStart).count();
        }
        while (director.inTransition()) director.step(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - pressed).count());
        rasterised += drawing->textRasterisations() - textBefore;
        scaled += drawing->scaledCopiesMade() - scaledBefore;
    }
    if (decoded->decodeCount() != decodesBefore) {
        state.SkipWithError("a new game decoded a picture again");
    }
    const auto perGame = [](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["build_us"] = perGame(buildSeconds * 1e6);
    state.counters["first_frame_us"] = perGame(firstFrames * 1e6);
    state.counters["next_frame_us"] = perGame(nextFrames * 1e6);
    state.counters["texts_made"] = perGame(rasterised);
    state.counters["scaled_made"] = perGame(scaled);
}

BENCHMARK(newGame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(replay)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rs::bench
