// Memory of a scripted session of the real program, run headless: from the menu into a game,
// then REPLAYS new games through the replay button and TRIPS through the menu and back (each
// game starts its clock and makes one move first). The resident size is read from
// /proc/PID/status at the end of each round, once the program has answered a `state` command
// (so the round is done); growth is measured from round 10 on, after the caches are warm, and
// the session is flat when no later round's resident size is more than 10% from round 10's.
//
//   memory_session [--renderer R] [REPLAYS] [TRIPS] [WxH]   (defaults: sdl 100 100 1080x1920)
//   memory_session --script [REPLAYS] [TRIPS] [WxH]   (prints the script the session sends)
//
// REPLAYS or TRIPS may be 0. The program runs with this one's environment (LP_NUM_THREADS
// reaches the GL renderer's rasteriser).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

/// Reads one "Vm...:  123 kB" value of a process, in KiB; -1 when it cannot.
long statusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

class Session {
public:
    Session(int width, int height, std::string renderer)
        : m_width(width), m_height(height), m_renderer(std::move(renderer)) {}
    ~Session() { finish(); }

    bool start(const std::string& dataDir) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string size = std::to_string(m_width) + "x" + std::to_string(m_height);
        std::vector<std::string> args = {ROWSHIFT_BINARY, "--headless", "--script",   "-",
                                         "--size",        size,         "--data-dir", dataDir,
                                         "--log-level",   "warn",       "--renderer", m_renderer};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = fdopen(in[1], "w");
        m_out = fdopen(out[0], "r");
        return rc == 0 && m_in != nullptr && m_out != nullptr;
    }

    /// Sends the commands and a `state`; returns the state line, empty when the program is gone.
    std::string run(const std::string& commands) {
        std::fputs(commands.c_str(), m_in);
        std::fputs("state\n", m_in);
        std::fflush(m_in);
        std::string line;
        int c;
        while ((c = std::fgetc(m_out)) != EOF && c != '\n') line += static_cast<char>(c);
        return c == EOF ? std::string() : line;
    }

    pid_t pid() const { return m_pid; }

    /// The pixel of a scene point (design units of the visible area, origin bottom left).
    std::string at(float x, float y) const {
        const float k = static_cast<float>(m_height) / 1024.0f;
        return std::to_string(x * k) + " " + std::to_string(static_cast<float>(m_height) - y * k);
    }
    float visibleWidth() const {
        const auto w = static_cast<float>(m_width);
        const auto h = static_cast<float>(m_height);
        return static_cast<float>(static_cast<int>((w * 1024.0f + h - 1) / h));
    }
    std::string tap(float x, float y) const {
        return "down " + at(x, y) + "\nframes 1\nup " + at(x, y) + "\n";
    }

    int finish() {
        if (m_in != nullptr) std::fclose(m_in);
        m_in = nullptr;
        if (m_out != nullptr) {
            while (std::fgetc(m_out) != EOF) {
            }
            std::fclose(m_out);
        }
        m_out = nullptr;
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid) {
            m_pid = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        return 1;
    }

private:
    int m_width;
    int m_height;
    std::string m_renderer;
    pid_t m_pid = 0;
    std::FILE* m_in = nullptr;
    std::FILE* m_out = nullptr;
};

bool inPuzzle(const std::string& state) {
    return state.find("\"scene\":\"puzzle\"") != std::string::npos &&
           state.find("\"Move_Count\":0,") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    // --script: print the session's script instead (to run the program under a heap profiler).
    const bool printOnly = argc > 1 && std::string(argv[1]) == "--script";
    if (printOnly) {
        --argc;
        ++argv;
    }
    std::string renderer = "sdl";
    if (!printOnly && argc > 2 && std::string(argv[1]) == "--renderer") {
        renderer = argv[2];
        argc -= 2;
        argv += 2;
    }
    const int replays = argc > 1 ? std::max(0, std::atoi(argv[1])) : 100;
    const int trips = argc > 2 ? std::max(0, std::atoi(argv[2])) : 100;
    int width = 1080;
    int height = 1920;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr,
                     "usage: memory_session [--script | --renderer R] [REPLAYS] [TRIPS] [WxH]\n");
        return 2;
    }
    Session s(width, height, renderer);
    const float mid = s.visibleWidth() / 2;
    const float unit = s.visibleWidth() / 768.0f;
    // The menu's play button, in place once the menu has run 1.5 s.
    const std::string play = "frames 100\n" + s.tap(mid, 400) + "frames 40\n";
    // A game: the first tap starts the clock, then row 1's first ball slides left.
    const std::string move = s.tap(mid, 760) + "frames 2\ndown " + s.at(184 * unit, 600) +
                             "\nmove " + s.at(184 * unit - 0.1f * s.visibleWidth(), 600) +
                             "\nframes 1\nup " + s.at(184 * unit - 0.1f * s.visibleWidth(), 600) +
                             "\nframes 20\n";
    const std::string replay = move + s.tap(484 * unit, 60) + "frames 40\n";
    const std::string trip = move + s.tap(284 * unit, 60) + "frames 40\n" + play;
    if (printOnly) {
        std::string script = play + "state\n";
        for (int i = 0; i < replays; ++i) script += replay + "state\n";
        for (int i = 0; i < trips; ++i) script += trip + "state\n";
        std::fputs(script.c_str(), stdout);
        return 0;
    }

    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("rowshift-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    if (!s.start(data.string())) {
        std::fprintf(stderr, "memory_session: cannot start %s\n", ROWSHIFT_BINARY);
        return 1;
    }

    struct Sample {
        const char* what;
        int round;
        long rss;
    };
    std::vector<Sample> samples;
    // Every round's resident size from round 10 on: the least and the most of them.
    struct Range {
        long low = -1;
        long high = -1;
        long at10 = -1;
        void add(int round, long rss) {
            if (round < 10) return;
            if (round == 10) at10 = rss;
            low = low < 0 ? rss : std::min(low, rss);
            high = std::max(high, rss);
        }
    };
    Range replayRange;
    Range tripRange;
    bool ok = inPuzzle(s.run(play));
    samples.push_back({"first game", 0, statusKiB(s.pid(), "VmRSS")});
    for (int i = 1; ok && i <= replays; ++i) {
        ok = inPuzzle(s.run(replay));
        const long rss = statusKiB(s.pid(), "VmRSS");
        replayRange.add(i, rss);
        if (i == 10 || i == replays) samples.push_back({"replay", i, rss});
    }
    for (int i = 1; ok && i <= trips; ++i) {
        ok = inPuzzle(s.run(trip));
        const long rss = statusKiB(s.pid(), "VmRSS");
        tripRange.add(i, rss);
        if (i == 10 || i == trips) samples.push_back({"menu trip", i, rss});
    }
    const long peak = statusKiB(s.pid(), "VmHWM");
    const int code = s.finish();
    std::filesystem::remove_all(data);
    if (!ok || code != 0) {
        std::fprintf(stderr, "memory_session: the session did not go as scripted\n");
        return 1;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("renderer %s, LP_NUM_THREADS %s, surface %dx%d, %d replays, %d menu trips\n",
                renderer.c_str(), threads != nullptr ? threads : "unset", width, height, replays,
                trips);
    for (const Sample& x : samples) {
        std::printf("%-10s %4d: resident %ld KiB\n", x.what, x.round, x.rss);
    }
    std::printf("peak resident: %ld KiB\n", peak);
    const auto growth = [&](const char* what) {
        long first = -1;
        long last = -1;
        for (const Sample& x : samples) {
            if (std::string(x.what) != what) continue;
            if (first < 0) first = x.rss;
            last = x.rss;
        }
        return last - first;
    };
    const auto range = [](const char* what, int rounds, const Range& r) {
        if (rounds <= 10) return;
        const double up =
            100.0 * static_cast<double>(r.high - r.at10) / static_cast<double>(r.at10);
        const double down =
            100.0 * static_cast<double>(r.at10 - r.low) / static_cast<double>(r.at10);
        std::printf("%s 10..%d: resident %ld to %ld KiB, %+.1f%% / -%.1f%% of round 10: %s\n", what,
                    rounds, r.low, r.high, up, down,
                    up <= 10.0 && down <= 10.0 ? "flat within 10%" : "NOT flat within 10%");
    };
    if (replays > 10) std::printf("growth replays 10..%d: %ld KiB\n", replays, growth("replay"));
    if (trips > 10) std::printf("growth menu trips 10..%d: %ld KiB\n", trips, growth("menu trip"));
    range("replays", replays, replayRange);
    range("menu trips", trips, tripRange);
    return 0;
}
