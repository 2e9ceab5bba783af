// Measures what the settings flush costs a frame: a puzzle screen in play makes moves past the
// best value (each writes and flushes the store, as on an installation that never solved a
// puzzle), and every frame is timed, those with a move apart. The same moves run against an
// in-memory store for the frame without the flush. A measurement, not a test.
//
//   settings_flush_frames [--folder DIR] [--moves N] [--background]
//
// --folder: where the settings file goes (default: a new folder under the temporary folder);
// --background: the file store writes on its own thread (FileSettings::writeInBackground).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/file_settings.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "game/app/globals.h"
#include "game/puzzle/play_screen.h"
#include "game/puzzle/rules.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    std::vector<double> moves;    // ms, the frames in which a move started
    std::vector<double> others;   // ms, every other frame
    std::vector<double> flushes;  // ms, flush() alone
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void print(const char* what, const std::vector<double>& v) {
    std::printf("  %-34s %6zu  median %8.3f  p99 %8.3f  max %8.3f ms  over 16.7 ms: %zu\n", what,
                v.size(), percentile(v, 0.5), percentile(v, 0.99), percentile(v, 1.0),
                static_cast<std::size_t>(
                    std::count_if(v.begin(), v.end(), [](double t) { return t > 1000.0 / 60; })));
}

class Run {
public:
    Run(std::unique_ptr<rs::Settings> settings) {
        rs::setAssetRoot(ROWSHIFT_ASSET_DIR);
        rs::Backends b;
        b.renderer = std::make_unique<rs::NullRenderer>();
        b.images = std::make_unique<rs::PngHeaderImageInfo>(ROWSHIFT_ASSET_DIR);
        b.fonts = std::make_unique<rs::ApproximateFontMetrics>();
        b.audio = std::make_unique<rs::RecordingAudio>();
        b.settings = std::move(settings);
        rs::Director& d = rs::Director::get();
        d.reset(std::move(b));
        auto view = std::make_unique<rs::View>("Rowshift", 1080, 1920);
        view->setDesignResolution(768, 1024, rs::ResolutionPolicy::FixedHeight);
        d.setView(std::move(view));
        d.setAnimationInterval(1.0f / 60.0f);
        rs::game::resetProcessValues();  // no puzzle ever solved: every move raises the best
        auto scene = Play_Screen::makeScene();
        m_screen = dynamic_cast<Play_Screen*>(scene->children().front());
        d.runWithScene(std::move(scene));
        step();
        tap(m_screen->screenPoint(384, 760));  // the first tap starts the game
    }
    ~Run() { rs::Director::get().shutdown(); }

    /// Slides row 1's last ball into the right parking slot and back, `moves` times.
    void play(int moves, Times& t) {
        for (int k = 0; k < moves; ++k) {
            const int from = k % 2 == 0 ? 5 : 6;
            const float dx = (k % 2 == 0 ? 0.1f : -0.1f) * m_screen->Visible_Size.width;
            const rs::Vec2 a = m_screen->slotPoint(from);
            const rs::Vec2 b{a.x + dx, a.y};
            rs::Director& d = rs::Director::get();
            d.touchBegan(0, pixel(a));
            d.touchMoved(0, pixel(b));
            const int before = m_screen->Move_Count;
            const double ms = step();
            if (m_screen->Move_Count != before + 1) {
                std::fprintf(stderr, "a move did not happen\n");
                std::exit(1);
            }
            t.moves.push_back(ms);
            d.touchEnded(0, pixel(b));
            for (int f = 0; f < 15; ++f) t.others.push_back(step());
        }
    }

private:
    double step() {
        rs::Director& d = rs::Director::get();
        const auto start = Clock::now();
        d.step(d.animationInterval());
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    rs::Vec2 pixel(rs::Vec2 scene) const {
        const rs::View* v = rs::Director::get().view();
        const rs::Vec2 s = v->designToSurface().apply(scene);
        return {s.x, v->frameSize().height - s.y};
    }
    void tap(rs::Vec2 scene) {
        rs::Director::get().touchBegan(0, pixel(scene));
        step();
        rs::Director::get().touchEnded(0, pixel(scene));
        step();
    }
    Play_Screen* m_screen = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    int moves = 200;
    bool background = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc) {
            moves = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--background") == 0) {
            background = true;
        } else {
            std::fprintf(stderr, "usage: %s [--folder DIR] [--moves N] [--background]\n", argv[0]);
            return 2;
        }
    }
    std::string made;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "flush-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return 1;
        folder = made = pattern;
    }

    Times memory;
    Run(std::make_unique<rs::MemorySettings>()).play(moves, memory);

    Times file;
    {
        auto store = rs::FileSettings::inFolder(folder);
        rs::FileSettings* raw = store.get();
        if (background) raw->writeInBackground();
        Run run(std::move(store));
        run.play(moves, file);
        // The flush alone, as often again.
        for (int k = 0; k < moves; ++k) {
            raw->setInt("LEVEL_HSCORE_KEY", 100000 + k);
            const auto start = Clock::now();
            raw->flush();
            file.flushes.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (background) raw->waitForWrites();
    }

    std::printf("settings flush on the frame loop, %d moves, file in %s%s\n", moves, folder.c_str(),
                background ? " (background writes)" : "");
    print("frame with a move, memory store", memory.moves);
    print("frame with a move and its flush", file.moves);
    print("other frames, file store", file.others);
    print("flush() alone", file.flushes);
    if (!made.empty()) std::filesystem::remove_all(made);
    return 0;
}
