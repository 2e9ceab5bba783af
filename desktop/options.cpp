#include "desktop/options.h"

#include <charconv>
#include <cmath>

namespace rs::desktop {

namespace {

bool toInt(const std::string& s, std::int64_t& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

bool toFloat(const std::string& s, float& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool endsWithPng(const std::string& s) {
    if (s.size() < 5) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;

}  // namespace

std::string usage() {
    return R"(Usage: rowshift [options]

Plays Rowshift in a portrait window, or headless for scripted runs and screenshots.

Options:
  --size WxH            surface size in pixels (default 1080x1920)
  --zoom F              window pixels per surface pixel (default: fit the screen)
  --assets DIR          asset folder (default: the installed assets, else the source tree's)
  --data-dir DIR        folder of the settings file (default: the per-user data folder)
  --log-level LEVEL     debug, info, warn or error (default info)
  --headless            no window and no audio device: off-screen drawing, sounds only recorded,
                        exactly 1/60 s per frame; needs --frames or --script
  --frames N            run N frames, then quit
  --script FILE         run the commands in FILE ("-" = standard input), then quit
  --screenshot FILE.png write the last frame to FILE.png at the end
  --renderer R          sdl (default: SDL2's renderer) or gl (OpenGL ES 3: SDL's context in
                        the window, EGL's surfaceless platform headless)
  --help                show this text

Script commands, one a line ("#" starts a comment):
  frames N              advance N frames
  down X Y [ID]         touch began at surface pixels (origin top left), touch id 0 by default
  move X Y [ID]         touch moved
  up X Y [ID]           touch ended
  cancel X Y [ID]       touch cancelled
  key CODE              key released (6 = back)
  background            the application goes to the background
  foreground            the application returns to the foreground
  scale-view H          the host asks for a free strip of H pixels at the bottom
  screenshot FILE.png   write the last frame
  state                 print the game's state as one line of JSON
  quit                  end the run

Exit status: 0 done, 1 could not run, 2 bad command line or malformed script line.
)";
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        const auto eq = flag.find('=');
        if (flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto noValue = [&]() {
            if (!hasValue) return true;
            error = flag + " takes no value";
            return false;
        };
        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (flag == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (flag == "--size") {
            if (!takeValue()) return false;
            const auto x = value.find('x');
            std::int64_t w = 0;
            std::int64_t h = 0;
            if (x == std::string::npos || !toInt(value.substr(0, x), w) ||
                !toInt(value.substr(x + 1), h) || w < kMinSide || h < kMinSide || w > kMaxSide ||
                h > kMaxSide) {
                error = "--size needs WxH with sides from 16 to 8192 pixels, not \"" + value + "\"";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (flag == "--zoom") {
            if (!takeValue()) return false;
            if (!toFloat(value, out.zoom) || out.zoom <= 0 || out.zoom > 8) {
                error = "--zoom needs a number above 0 and at most 8, not \"" + value + "\"";
                return false;
            }
        } else if (flag == "--assets") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--assets needs a folder";
                return false;
            }
            out.assets = value;
        } else if (flag == "--data-dir") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = value;
        } else if (flag == "--log-level") {
            if (!takeValue()) return false;
            if (!parseLogLevel(value, out.logLevel)) {
                error = "--log-level needs debug, info, warn or error, not \"" + value + "\"";
                return false;
            }
        } else if (flag == "--frames") {
            if (!takeValue()) return false;
            if (!toInt(value, out.frames) || out.frames < 0 || out.frames > 100'000'000) {
                error = "--frames needs a whole number from 0 to 100000000, not \"" + value + "\"";
                return false;
            }
        } else if (flag == "--script") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--script needs a file (or - for standard input)";
                return false;
            }
            out.script = value;
        } else if (flag == "--screenshot") {
            if (!takeValue()) return false;
            if (!endsWithPng(value)) {
                error = "--screenshot needs a file name ending in .png, not \"" + value + "\"";
                return false;
            }
            out.screenshot = value;
        } else if (flag == "--renderer") {
            if (!takeValue()) return false;
            if (value == "sdl") {
                out.renderer = Options::Renderer::Sdl;
            } else if (value == "gl") {
                out.renderer = Options::Renderer::Gl;
            } else {
                error = "--renderer needs sdl or gl, not \"" + value + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
    }
    if (out.help) return true;
    if (out.frames >= 0 && !out.script.empty()) {
        error = "--frames and --script do not go together: a script counts its own frames";
        return false;
    }
    if (out.headless && out.frames < 0 && out.script.empty()) {
        error = "--headless needs --frames N or --script FILE (it would never end)";
        return false;
    }
    return true;
}

}  // namespace rs::desktop
