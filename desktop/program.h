#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "desktop/backends.h"
#include "desktop/demo.h"
#include "desktop/frame_stats.h"
#include "desktop/hint.h"
#include "desktop/options.h"
#include "desktop/script.h"
#include "desktop/sdl_input.h"
#include "desktop/sdl_session.h"
#include "game/keys/keyboard.h"

namespace rs::game {
class RowshiftApp;
}

namespace rs::desktop {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// One run of the game: finds the assets, starts SDL (and the window), installs the backends,
/// launches the game and runs the frame loop, driven by the window's events, a script or a
/// frame count, until it ends. Returns the exit status.
class Program : private InputTarget {
public:
    /// `scriptInput` is what a script named "-" reads.
    Program(Options o, std::istream& scriptInput);
    ~Program() override;

    int run();

private:
    int loop(game::RowshiftApp& app);
    void frame();
    bool execute(game::RowshiftApp& app, const ScriptCommand& c);
    bool screenshot(const std::string& path);
    /// H pressed by name: a script shows the hint at once, as its `hint` line does; the window
    /// asks the worker.
    void keyHint();

    // The window's input.
    void touchBegan(int id, Vec2 at) override;
    void touchMoved(int id, Vec2 at) override;
    void touchEnded(int id, Vec2 at) override;
    void keyReleased(int code) override;
    void hintAsked() override;
    void keyPressed(const game::keys::Press& press) override;
    void toggleFullScreen() override;
    void toggleFrameRate() override;
    void windowPlaced() override;
    void toBackground() override;
    void toForeground() override;

    /// The per-user data folder (or --data-dir): where the window's place is kept.
    std::string dataFolder() const;
    void saveWindowPlace();

    Options m_o;
    std::unique_ptr<Demo> m_demo;
    // Keyboard play: a script's presses and the window's keys. H through it is the hint.
    game::keys::Keyboard m_keys{[this] { keyHint(); }};
    ScriptSource m_script;
    // Declared before the backends: SDL goes after them.
    SdlSession m_sdl;
    DesktopBackends m_backends;
    std::unique_ptr<SdlInput> m_input;
    // The window's hint, made at the first H; it goes before the backends do.
    std::unique_ptr<HintWorker> m_hint;
    FrameStats m_stats;
    bool m_showFrameRate = false;
    // The window's last ordinary place, kept when the program quits.
    std::optional<WindowPlace> m_windowed;
    // What the place file held at start.
    std::optional<WindowPlace> m_keptPlace;
    std::string m_placeFile;
    // Escape on the title screen: the host's answer to the back key in a window is to quit.
    bool m_quit = false;
    game::RowshiftApp* m_app = nullptr;
    std::uint64_t m_frame = 0;
    Uint64 m_last = 0;
    bool m_background = false;
};

}  // namespace rs::desktop
