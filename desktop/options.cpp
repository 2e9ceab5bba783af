/*
 * Turns the argument list into an Options, or into a one-line refusal for the user. describe()
 * registers the flags once for both usage() and parseOptions(), so the help text and the accepted
 * flags cannot drift apart. Parsing fills a Given with raw text; a --solve run is then checked on
 * its own and returns early, while other runs go through checkValues(), which converts the text
 * and writes it to the Options. Rules about flags that need or exclude each other come last. After
 * a refusal the Options may be partly filled, so callers should use it only when parseOptions()
 * returned true.
 */
#include "desktop/options.h"

#include <CLI/CLI.hpp>

#include "desktop/text.h"

namespace rs::desktop {

namespace {

// The refusal text of --size spells out both limits as digits, so a change here has to be made
// there too.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
// Also written out in the refusal text of --frames.
constexpr std::int64_t kMaxFrames = 100'000'000;

constexpr const char* kAbout =
    "Plays Rowshift in a portrait window, or headless for scripted runs and screenshots.";

constexpr const char* kFooter = R"(
Script commands, one a line ("#" starts a comment):
  frames N              advance N frames
  down X Y [ID]         touch began at surface pixels (origin top left), touch id 0 by default
  move X Y [ID]         touch moved
  up X Y [ID]           touch ended
  cancel X Y [ID]       touch cancelled
  key CODE              key released (6 = back)
  press NAME            a key pressed by name: Left, Shift+Right, Enter, Space, Tab, Home, H...
  background            the application goes to the background
  foreground            the application returns to the foreground
  scale-view H          the host asks for a free strip of H pixels at the bottom
  screenshot FILE.png   write the last frame
  state                 print the game's state as one line of JSON
  hint                  print the next move of a solution, or "none" when there is none to make
  quit                  end the run

In the window:
  mouse, touchscreen fingers
                        touches
  Escape, Backspace, the Android back key
                        the back key; on the title screen it closes the program
  H                     the next move of a solution, shown on the board (solved without
                        stopping the game)
  F11, Alt+Enter        full screen on and off
  F3                    the frame rate in the top left corner
  Enter, Space          the button under the focus ring (Play while none shows), a new
                        game's first tap, play again on the result panel
  Tab, Shift+Tab        on the title screen, the focus ring over its buttons
  S, ?, F1              on the title screen, the sound button; ? and F1 how to play
  Left, Right, Up, Down in a game, the focus ring over the 35 slots
  Shift+Left, Shift+Right
                        slides the ball under the ring
  Shift+Up, Shift+Down  on a parking slot, shifts that column
  Home                  the home button
  R                     the replay button
  L, T                  say the row under the ring, the time and the move count
The window opens where it was last closed, at the size it had.

Exit status: 0 done, 1 could not run, 2 bad command line or malformed script line.)";

/// Today's layout of --help: the usage line, then what the program does, then the flags.
class HelpLayout : public CLI::Formatter {
public:
    // Empty because make_usage() prints kAbout itself, below the usage line; the formatter would
    // put a description above it.
    std::string make_description(const CLI::App* /*app*/) const override { return {}; }
    std::string make_usage(const CLI::App* /*app*/, std::string /*name*/) const override {
        return std::string("Usage: rowshift [options]\n\n") + kAbout + "\n";
    }
};

/// The flags as given, before their values are checked.
struct Given {
    // Values stay text until after the parse, so that a refusal can quote exactly what was typed.
    // The parser writes through references to these fields, so a Given has to live as long as the
    // App it was described to is parsing.
    std::string size;
    std::string zoom;
    std::string assets;
    std::string dataDir;
    std::string logLevel;
    std::string frames;
    std::string script;
    std::string screenshot;
    std::string renderer;
    std::string solve;
    std::string budget;
    bool headless = false;
    bool demo = false;
    bool help = false;
    bool version = false;
};

/// The one description of the command line: what it parses and what --help shows.
void describe(CLI::App& app, Given& g) {
    app.name("rowshift");
    app.footer(kFooter);
    // Called without a name, this removes the help flag that CLI11 adds by itself. Otherwise
    // "-h,--help" below would clash with it, and asking for help would leave the parse through an
    // exception instead of setting g.help.
    app.set_help_flag();
    // Unknown words are gathered in remaining() instead of stopping the parse, so parseOptions()
    // can word the refusal and can count them against --solve.
    app.allow_extras();
    auto layout = std::make_shared<HelpLayout>();
    layout->column_width(24);
    app.formatter(layout);
    // Registers one flag that takes a value. When it is repeated the last value wins: "--frames 5
    // --frames 9" leaves "9". count() still sees both uses, and the --solve branch relies on that
    // to refuse repeats.
    const auto value = [&](const char* flag, std::string& into, const char* type,
                           const std::string& text) {
        return app.add_option(flag, into, text)
            ->type_name(type)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    };
    value("--size", g.size, "WxH", "surface size in pixels (default 1080x1920)");
    value("--zoom", g.zoom, "F", "window pixels per surface pixel (default: fit the screen)");
    value("--assets", g.assets, "DIR",
          "asset folder (default: the installed assets, else the source tree's)");
    value("--data-dir", g.dataDir, "DIR",
          "folder of the settings file (default: the per-user data folder)");
    value("--log-level", g.logLevel, "LEVEL", "debug, info, warn or error (default info)");
    app.add_flag("--headless", g.headless,
                 "no window and no audio device: off-screen drawing, sounds only recorded,\n"
                 "exactly 1/60 s per frame; needs --frames or --script");
    value("--frames", g.frames, "N", "run N frames, then quit");
    value("--script", g.script, "FILE",
          "run the commands in FILE (\"-\" = standard input), then quit");
    value("--screenshot", g.screenshot, "FILE.png", "write the last frame to FILE.png at the end");
    value("--renderer", g.renderer, "R",
          "sdl (default: SDL2's renderer, in software when headless) or gl (OpenGL\n"
          "ES 3: SDL's context in the window, EGL's surfaceless platform headless)");
    // The value is optional, so "--solve --budget 10s" parses as well as "--solve 3 --budget 10s".
    // A bare --solve leaves g.solve empty but still counts as given.
    value("--solve", g.solve, "[N]",
          "print a solution of the Nth deal of a fresh process (default 1), one\n"
          "move a line (\"slide ROW POS DIR\" or \"shift SIDE DIR\"), then a line\n"
          "\"slides S shifts T bound B\" (B: no solution has fewer slides); alone")
        ->expected(0, 1);
    // The limits come from the same constants that parseBudget() checks, so only the default width
    // has to be kept up to date by hand.
    value("--budget", g.budget, "B",
          "with --solve: more search for shorter solutions; B is the effort (states\n"
          "kept a slide, " +
              std::to_string(kMinBudgetWidth) + " to " + std::to_string(kMaxBudgetWidth) +
              ", default 1536: the same solution on every run)\n"
              "or, with an \"s\", a time budget in seconds (\"10s\", at most " +
              std::to_string(static_cast<int>(kMaxBudgetSeconds)) +
              "s);\n"
              "either way no beam keeps more than " +
              std::to_string(kMaxBudgetWidth) + " states a slide (under 1 GB)");
    app.add_flag("--demo", g.demo,
                 "the deal plays itself through the touch path, at a pace to follow,\n"
                 "on a settings store of its own that is thrown away at the end");
    app.add_flag("--version", g.version, "print the program's version");
    app.add_flag("-h,--help", g.help, "show this text");
}

/// "--budget 4096" (states kept a slide) or "--budget 10s" (seconds).
bool parseBudget(std::string_view text, Options& out) {
    // The last letter picks the unit: "10s" is read as seconds from "10", while "4096" falls
    // through to the width below.
    if (!text.empty() && text.back() == 's') {
        double seconds = 0;
        const std::string_view number = text.substr(0, text.size() - 1);
        const auto [end, ec] =
            std::from_chars(number.data(), number.data() + number.size(), seconds);
        // The number must fill everything before the "s": a lone "s" has no digits, and "10xs"
        // stops at the "x", so both are refused. Writing !(seconds > 0) instead of seconds <= 0
        // also refuses a NaN, which from_chars can produce and which fails every ordered
        // comparison.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() ||
            !(seconds > 0) || seconds > kMaxBudgetSeconds) {
            return false;
        }
        out.solveSeconds = seconds;
        return true;
    }
    // Both ends are allowed: 16 is accepted and 15 refused.
    return parseWhole(text, out.solveWidth) && out.solveWidth >= kMinBudgetWidth &&
           out.solveWidth <= kMaxBudgetWidth;
}

/// What a flag needs, and the value given instead. Every flag's refused value is shown through
/// here, quoted as a script's refused words are.
std::string refused(const std::string& needs, std::string_view value) {
    // Qualified, or std::quoted would be found for a std::string.
    return needs + ", not " + desktop::quoted(value);
}

/// Today's wording for what the parser refuses.
std::string refusal(const CLI::ParseError& e, const CLI::App& app) {
    // CLI11 starts a complaint about one option with its name and a colon. The colon is part of
    // the match, so a name that merely begins another one is not taken for it. Messages that start
    // differently are passed on in the parser's own words.
    const std::string what = e.what();
    for (const CLI::Option* o : app.get_options()) {
        const std::string name = o->get_name();
        if (what.rfind(name + ":", 0) != 0) continue;
        return name + " needs a value";
    }
    return what;
}

// Converts and checks the values in a fixed order and stops at the first bad one, so one refusal
// is reported at a time. Fields whose flag was not given keep their defaults from Options.
bool checkValues(const Given& g, const CLI::App& app, Options& out, std::string& error) {
    // Tells a flag that was left out from one given an empty text, as in --assets "", which look
    // the same in Given.
    const auto given = [&](const char* flag) { return app.get_option(flag)->count() > 0; };
    if (given("--size")) {
        const auto x = g.size.find('x');
        int w = 0;
        int h = 0;
        // Splits at the first "x": "1080x1920" gives "1080" and "1920". The search result is
        // tested first, so the halves are cut only when there is an "x". The sides go into locals,
        // and the Options keeps its default size unless both pass.
        if (x == std::string::npos || !parseWhole(std::string_view(g.size).substr(0, x), w) ||
            !parseWhole(std::string_view(g.size).substr(x + 1), h) || w < kMinSide ||
            h < kMinSide || w > kMaxSide || h > kMaxSide) {
            error = refused("--size needs WxH with sides from 16 to 8192 pixels", g.size);
            return false;
        }
        out.width = w;
        out.height = h;
    }
    // Zero is refused although Options uses it for "fit the screen": that is asked for by leaving
    // the flag out.
    if (given("--zoom") && (!parseFinite(g.zoom, out.zoom) || out.zoom <= 0 || out.zoom > 8)) {
        error = refused("--zoom needs a number above 0 and at most 8", g.zoom);
        return false;
    }
    if (given("--assets") && g.assets.empty()) {
        error = "--assets needs a folder";
        return false;
    }
    out.assets = g.assets;
    if (given("--data-dir") && g.dataDir.empty()) {
        error = "--data-dir needs a folder";
        return false;
    }
    out.dataDir = g.dataDir;
    if (given("--log-level") && !parseLogLevel(g.logLevel, out.logLevel)) {
        error = refused("--log-level needs debug, info, warn or error", g.logLevel);
        return false;
    }
    // Zero is allowed and ends the loop before its first frame. Negative counts are refused
    // because -1 in Options means that the flag was not given.
    if (given("--frames") &&
        (!parseWhole(g.frames, out.frames) || out.frames < 0 || out.frames > kMaxFrames)) {
        error = refused("--frames needs a whole number from 0 to 100000000", g.frames);
        return false;
    }
    if (given("--script") && g.script.empty()) {
        error = "--script needs a file (or - for standard input)";
        return false;
    }
    out.script = g.script;
    // Checked now because the picture is written only at the end of the run, when a bad name would
    // cost the whole run.
    if (given("--screenshot") && !endsWithPng(g.screenshot)) {
        error = refused("--screenshot needs a file name ending in .png", g.screenshot);
        return false;
    }
    out.screenshot = g.screenshot;
    if (given("--renderer")) {
        if (g.renderer == "sdl") {
            out.renderer = Options::Renderer::Sdl;
        } else if (g.renderer == "gl") {
            out.renderer = Options::Renderer::Gl;
        } else {
            error = refused("--renderer needs sdl or gl", g.renderer);
            return false;
        }
    }
    return true;
}

}  // namespace

// Describes the flags to a Given that is thrown away, since only the layout is wanted.
std::string usage() {
    CLI::App app;
    Given g;
    describe(app, g);
    std::string text = app.help();
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    // Starts from the defaults, so nothing the caller had in the Options survives into this parse.
    out = Options{};
    CLI::App app;
    Given g;
    describe(app, g);
    try {
        // CLI11 takes the words last first.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& e) {
        error = refusal(e, app);
        return false;
    }
    const std::vector<std::string> extras = app.remaining();
    const CLI::Option* solve = app.get_option("--solve");
    const CLI::Option* budget = app.get_option("--budget");
    // Only the --solve branch reads the budget, so alone it would be ignored without a word.
    if (budget->count() > 0 && solve->count() == 0) {
        error = "--budget goes with --solve";
        return false;
    }
    if (solve->count() > 0) {
        // --solve [N] [--budget B] is a command of its own.
        std::size_t others = extras.size();
        // Adds up the unknown words and every use of another flag. In "--solve 5 --demo" the flag
        // makes it 1, and in "--solve 5 7" the spare "7" does; either is refused. That includes
        // --help and --version.
        for (const CLI::Option* o : app.get_options()) {
            others += o == solve || o == budget ? 0 : o->count();
        }
        if (others > 0 || solve->count() > 1 || budget->count() > 1) {
            error = "--solve [N] [--budget B] stands alone";
            return false;
        }
        // The budget is checked before the deal number, so with both wrong the budget is the one
        // reported.
        if (budget->count() > 0 && !parseBudget(g.budget, out)) {
            error =
                refused("--budget needs the states kept a slide (" +
                            std::to_string(kMinBudgetWidth) + " to " +
                            std::to_string(kMaxBudgetWidth) + ") or seconds (as \"10s\", at most " +
                            std::to_string(static_cast<int>(kMaxBudgetSeconds)) + "s)",
                        g.budget);
            return false;
        }
        // A bare --solve keeps this first deal; a number given replaces it if it lies within 1 to
        // kMaxSolveDeal.
        out.solve = 1;
        if (!g.solve.empty() &&
            (!parseWhole(g.solve, out.solve) || out.solve < 1 || out.solve > kMaxSolveDeal)) {
            error = refused(
                "--solve needs a deal number from 1 to " + std::to_string(kMaxSolveDeal), g.solve);
            return false;
        }
        // The remaining fields stay at their defaults: nothing else was given, and the caller
        // tells this run by solve being above 0.
        return true;
    }
    for (const CLI::Option* o : app.get_options()) {
        if (o->get_expected_max() != 0) continue;  // a flag: it takes no value
        // A bare flag is recorded as "true". "--demo=false" leaves "false" here and is refused
        // instead of being read as a way to switch the flag off.
        for (const std::string& r : o->results()) {
            if (r != "true") {
                error = o->get_name() + " takes no value";
                return false;
            }
        }
    }
    if (!extras.empty()) {
        error = "unknown option " + desktop::quoted(extras.front());
        return false;
    }
    out.headless = g.headless;
    out.demo = g.demo;
    out.help = g.help;
    out.version = g.version;
    if (!checkValues(g, app, out, error)) return false;
    // Help and version leave before the combination rules, so "--headless --help" shows the help
    // instead of asking for --frames. Bad values have been refused by now, even beside --help.
    if (out.help || out.version) return true;
    // A frame count of 0 or more means --frames was given, so "--frames 0" conflicts with a script
    // too.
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
