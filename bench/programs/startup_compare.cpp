// Start-up, side by side: from process start to the first presented frame, for the game run
// headless (`rowshift --headless --script -`, whose `state` line comes right after its first
// frame) and for the plain SDL2 program that starts the same subsystems, reads the same files,
// decodes the same pictures and draws the same first frame (plain_start). The two are started
// alternately, so both see the same machine; the figure is the ratio of their medians.
//
//   startup_compare [RUNS]
//   startup_compare --write-quads FILE   (only writes the first frame's quads, for plain_start)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/quads.h"
#include "bench/scenes.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

/// Starts `args`, writes `input` to its standard input, and returns the seconds from just
/// before the start until its first whole line of output; then closes its input and waits for
/// it. Negative when it failed.
double timeToFirstLine(const std::vector<std::string>& args, const std::string& input,
                       std::string& line) {
    int in[2];
    int out[2];
    if (pipe(in) != 0) return -1;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    double seconds = -1;
    if (rc == 0) {
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
            std::perror("startup_compare: write");
        }
        line.clear();
        char c = 0;
        while (read(out[0], &c, 1) == 1) {
            if (c == '\n') {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                break;
            }
            line += c;
        }
    }
    close(in[1]);
    // Whatever else it prints is not read: drain it so it never blocks on a full pipe.
    char buffer[4096];
    while (rc == 0 && read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    if (rc == 0 &&
        (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        seconds = -1;
    }
    return seconds;
}

/// The quads of the game's first frame (the menu after one frame), as the plain program gets
/// them.
bool writeFirstFrame(const std::string& file) {
    if (SDL_Init(0) != 0) return false;
    bool ok = false;
    {
        rs::Backends backends;
        backends.images = std::make_unique<rs::SdlImageCache>();
        backends.fonts = std::make_unique<rs::SdlFontCache>();
        if (rs::bench::startGame(std::move(backends))) {
            rs::Director::get().step(rs::bench::kFrame);
            rs::bench::QuadCapture capture;
            ok = plain::writeQuads(file, capture.capture());
        }
        rs::Director::get().shutdown();
        rs::Director::get().reset(rs::Backends{});
    }
    SDL_Quit();
    return ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-quads")
        return writeFirstFrame(argv[2]) ? 0 : 1;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rowshift-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string quads = (dir / "first_frame.quads").string();
    const std::string data = (dir / "data").string();
    std::filesystem::create_directories(data);
    if (!writeFirstFrame(quads)) {
        std::fprintf(stderr, "startup_compare: cannot capture the game's first frame\n");
        return 1;
    }
    const std::vector<std::string> game = {ROWSHIFT_BINARY, "--headless", "--script",    "-",
                                           "--data-dir",    data,         "--log-level", "warn"};
    const std::vector<std::string> floor = {PLAIN_START_BINARY,
                                            "--assets",
                                            ROWSHIFT_ASSET_DIR,
                                            "--quads",
                                            quads,
                                            "--read",
                                            std::string(ROWSHIFT_ASSET_DIR) + "/snow_fall.plist",
                                            "--read",
                                            data + "/settings.txt"};

    std::vector<double> gameTimes;
    std::vector<double> plainTimes;
    std::string line;
    for (int i = 0; i < runs; ++i) {
        // Alternate who goes first, so neither always finds the other's files in the cache.
        for (int turn = 0; turn < 2; ++turn) {
            const bool theGame = (turn == 0) == (i % 2 == 0);
            const double t = theGame ? timeToFirstLine(game, "frames 1\nstate\n", line)
                                     : timeToFirstLine(floor, "", line);
            if (t < 0) {
                std::fprintf(stderr, "startup_compare: %s did not start: %s\n",
                             theGame ? "the game" : "the plain program", line.c_str());
                std::filesystem::remove_all(dir);
                return 1;
            }
            (theGame ? gameTimes : plainTimes).push_back(t);
        }
    }
    std::filesystem::remove_all(dir);
    const double g = median(gameTimes);
    const double p = median(plainTimes);
    const double worst = *std::max_element(gameTimes.begin(), gameTimes.end());
    std::printf("runs %d\n", runs);
    std::printf("game  first frame: median %.1f ms, worst %.1f ms\n", g * 1e3, worst * 1e3);
    std::printf("plain first frame: median %.1f ms\n", p * 1e3);
    std::printf("ratio game / plain: %.3f\n", p > 0 ? g / p : 0.0);
    return 0;
}
