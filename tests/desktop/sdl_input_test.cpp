// SDL's window events as the game's touches and keys, through SDL's own event queue on its
// dummy video driver.

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/sdl_input.h"
#include "engine/events.h"

namespace rs::desktop {
namespace {

// One call that SdlInput made on its target, flattened to a name and numbers so that a test can
// compare a whole sequence with a literal list. Fields a call has no use for stay 0, so {"hint"}
// matches any other hint call.
struct Call {
    std::string what;
    int id = 0;  // touch id or key code
    float x = 0;
    float y = 0;
    // Coordinates are compared exactly. That works for expected values built from whole window
    // points or fractions such as 0.25, which floats hold without rounding.
    bool operator==(const Call& o) const {
        return what == o.what && id == o.id && x == o.x && y == o.y;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints readable calls when a comparison
// fails, so it has to stay in the namespace of Call.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.what << " " << c.id << " (" << c.x << ", " << c.y << ")";
}

// Stands in for the game and notes what it is told, in order. Key presses go to a list of their
// own, so a test that compares calls is not disturbed by a key that is also a press, such as
// Enter.
class Recorder : public InputTarget {
public:
    void touchBegan(int id, Vec2 at) override { calls.push_back({"began", id, at.x, at.y}); }
    void touchMoved(int id, Vec2 at) override { calls.push_back({"moved", id, at.x, at.y}); }
    void touchEnded(int id, Vec2 at) override { calls.push_back({"ended", id, at.x, at.y}); }
    void keyReleased(int code) override { calls.push_back({"key", code}); }
    void hintAsked() override { calls.push_back({"hint"}); }
    void toggleFullScreen() override { calls.push_back({"full screen"}); }
    void toggleFrameRate() override { calls.push_back({"frame rate"}); }
    void windowPlaced() override { calls.push_back({"placed"}); }
    void toBackground() override { calls.push_back({"background"}); }
    void toForeground() override { calls.push_back({"foreground"}); }
    void keyPressed(const game::keys::Press& p) override { presses.push_back(p); }
    std::vector<Call> calls;
    std::vector<game::keys::Press> presses;
};

// A 540 x 960 window showing the 1080 x 1920 surface: two surface pixels a window point.
class SdlInputTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, which is why it checks
    // the window for null.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        m_input = std::make_unique<SdlInput>(m_window, Size{1080, 1920}, m_target);
        // What the driver queued for the new window is not under test.
        SDL_PumpEvents();
        // The pump comes first so that events the driver still holds are in the queue when it is
        // emptied. Otherwise they could turn up among the calls of a test's first poll.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The input was given the window's pointer, so it goes before the window, and the window
        // before SDL itself.
        m_input.reset();
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    // The event is taken by value, so a caller can change its own copy and push it again. A failed
    // ASSERT leaves this helper but not the test that called it.
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // Motion and button events are different members of the SDL_Event union, so each type
        // fills its own.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            // Each motion claims that the left button is down, even one sent before a press or
            // after a lift. The tests thereby show that a touch depends on the press and release
            // events, not on this mask.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    // x and y are fractions of the window, as SDL gives them for fingers.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // One touch device for all fingers, so the finger id alone tells them apart.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // Window events carry the real id of the fixture's window; the mouse, finger and key
        // helpers set none.
        e.window.windowID = SDL_GetWindowID(m_window);
        e.window.event = event;
        push(e);
    }
    void key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        // Just the key code is filled in, no scancode, so the keys are matched by their meaning
        // and not by their place on the keyboard.
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        push(e);
    }
    // One poll handles all that was pushed before it. The swap leaves the recorder's calls empty
    // for the next poll, while its presses stay until a test clears them. A poll that reports the
    // end of the program fails here, so the closing test calls the input directly.
    std::vector<Call> poll() {
        EXPECT_TRUE(m_input->poll());
        std::vector<Call> out;
        out.swap(m_target.calls);
        return out;
    }

    SDL_Window* m_window = nullptr;
    // Declared before the input that reports to it, so it is destroyed after it.
    Recorder m_target;
    std::unique_ptr<SdlInput> m_input;
};

// Window points are doubled, 1080 / 540 and 1920 / 960: the press at (270, 480) arrives as (540,
// 960). Of the three motions, just the one between press and release is reported.
TEST_F(SdlInputTest, TheLeftMouseButtonIsTouchZeroInSurfacePixels) {
    mouse(SDL_MOUSEMOTION, 10, 10);  // no button down yet: not a touch
    mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    mouse(SDL_MOUSEMOTION, 300, 500);
    mouse(SDL_MOUSEBUTTONUP, 310, 510);
    mouse(SDL_MOUSEMOTION, 320, 520);  // lifted: not a touch
    const std::vector<Call> expected{
        {"began", 0, 540, 960}, {"moved", 0, 600, 1000}, {"ended", 0, 620, 1020}};
    EXPECT_EQ(poll(), expected);
}

// A click into the window from another one: the window gets the focus and the press at once.
// SDL's X11 layer drops such a press unless told not to; it must reach the game as a touch.
TEST_F(SdlInputTest, APressThatGivesTheWindowTheFocusIsATouch) {
    setInputHints();
    // The fallback passed to each of these checks is the opposite of the wanted value, so a hint
    // that was not set at all fails the test too.
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE));
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_TOUCH_MOUSE_EVENTS, SDL_TRUE));
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_TRUE));

    // Gaining the focus and the pointer makes no call of its own, and must not swallow the press
    // that follows.
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_ENTER);
    mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    mouse(SDL_MOUSEMOTION, 350, 480);
    mouse(SDL_MOUSEBUTTONUP, 400, 480);
    const std::vector<Call> expected{
        {"began", 0, 540, 960}, {"moved", 0, 700, 960}, {"ended", 0, 800, 960}};
    EXPECT_EQ(poll(), expected);
}

// SDL marks the mouse events it makes from fingers with SDL_TOUCH_MOUSEID. Taken as real ones,
// they would make one finger count twice, as touch 0 and under its own id.
TEST_F(SdlInputTest, OtherButtonsAndTheMouseSdlMakesFromFingersAreNotTouches) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEMOTION, 120, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONUP, 120, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    EXPECT_EQ(poll(), std::vector<Call>{});
}

// Finger 700 gets id 1 and finger 800 id 2. Once 700 is lifted, 900 takes id 1 although 2 is still
// in use. Fractions scale by the surface: (0.25, 0.75) becomes (270, 1440).
TEST_F(SdlInputTest, FingersTakeTheLowestFreeIdFromOneBesideTheMouse) {
    mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    finger(SDL_FINGERDOWN, 700, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 800, 0.25f, 0.75f);
    finger(SDL_FINGERMOTION, 700, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 700, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 900, 1.0f, 1.0f);  // the freed id again
    finger(SDL_FINGERUP, 800, 0.25f, 0.75f);
    const std::vector<Call> expected{
        {"began", 0, 0, 0},      {"began", 1, 540, 960}, {"began", 2, 270, 1440},
        {"moved", 1, 540, 480},  {"ended", 1, 540, 480}, {"began", 1, 1080, 1920},
        {"ended", 2, 270, 1440},
    };
    EXPECT_EQ(poll(), expected);
}

// Positions outside the window are passed on without clamping: 1.25 * 1080 = 1350 and -0.1 * 1920
// = -192.
TEST_F(SdlInputTest, AFingerLiftedOutsideTheWindowEndsItsTouchThere) {
    finger(SDL_FINGERDOWN, 5, 0.9f, 0.5f);
    finger(SDL_FINGERMOTION, 5, 1.1f, 0.5f);
    finger(SDL_FINGERUP, 5, 1.25f, -0.1f);
    // The finger is gone: what SDL still reports of it starts nothing.
    finger(SDL_FINGERMOTION, 5, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 5, 0.5f, 0.5f);
    const std::vector<Call> expected{
        {"began", 1, 972, 960}, {"moved", 1, 1188, 960}, {"ended", 1, 1350, -192}};
    const std::vector<Call> got = poll();
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].what, expected[i].what) << i;
        EXPECT_EQ(got[i].id, expected[i].id) << i;
        // 0.9 and 1.1 have no exact float, so the products may differ in the last bits and the
        // exact comparison of Call would be too strict.
        EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << i;
    }
}

// Nine events give nine calls in the same order. Repeats are not merged: shown and then maximised
// make two foreground calls in a row.
TEST_F(SdlInputTest, MinimiseAndRestoreAreBackgroundAndForeground) {
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_HIDDEN);
    window(SDL_WINDOWEVENT_SHOWN);
    window(SDL_WINDOWEVENT_MAXIMIZED);
    window(SDL_WINDOWEVENT_MOVED);
    window(SDL_WINDOWEVENT_SIZE_CHANGED);
    // These two are application events, not window events, so the window helper cannot build them.
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    push(e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    push(e);
    const std::vector<Call> expected{{"background"}, {"foreground"}, {"background"},
                                     {"foreground"}, {"foreground"}, {"placed"},
                                     {"placed"},     {"background"}, {"foreground"}};
    EXPECT_EQ(poll(), expected);
}

TEST_F(SdlInputTest, EscapeAndBackspaceReleasedAreTheBackKeyAndHAsksForAHint) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);  // only the release counts
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_BACKSPACE);
    // The back key of Android, as SDL names it. The space bar after it makes no call.
    key(SDL_KEYUP, SDLK_AC_BACK);
    key(SDL_KEYUP, SDLK_SPACE);
    key(SDL_KEYUP, SDLK_h);
    const std::vector<Call> expected{
        {"key", kKeyBack}, {"key", kKeyBack}, {"key", kKeyBack}, {"hint"}};
    EXPECT_EQ(poll(), expected);
}

// The press queued ahead of the quit event still reaches the target, though the poll returns
// false.
TEST_F(SdlInputTest, ClosingTheWindowStopsThePoll) {
    mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(m_input->poll());
    EXPECT_EQ(m_target.calls, (std::vector<Call>{{"began", 0, 540, 960}}));
}

// The desktop's own keys: full screen on the press of F11 or Alt+Enter (once however long the
// key is held), the frame-rate figure on the release of F3. None of them is a key of the game.
TEST_F(SdlInputTest, FullScreenAndFrameRateKeys) {
    const struct {
        const char* name;
        Uint32 type;
        SDL_Keycode sym;
        Uint16 mod;
        Uint8 repeat;
        const char* call;  // nullptr: nothing
    } cases[] = {
        {"F11 pressed", SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 0, "full screen"},
        {"F11 held", SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 1, nullptr},
        {"F11 released", SDL_KEYUP, SDLK_F11, KMOD_NONE, 0, nullptr},
        {"Alt+Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 0, "full screen"},
        {"AltGr+Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT, 0, "full screen"},
        {"Alt+keypad Enter", SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_LALT, 0, "full screen"},
        {"Alt+Enter held", SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1, nullptr},
        {"Enter alone", SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 0, nullptr},
        {"Ctrl+Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL, 0, nullptr},
        {"Enter released", SDL_KEYUP, SDLK_RETURN, KMOD_LALT, 0, nullptr},
        {"F3 released", SDL_KEYUP, SDLK_F3, KMOD_NONE, 0, "frame rate"},
        {"F3 pressed", SDL_KEYDOWN, SDLK_F3, KMOD_NONE, 0, nullptr},
    };
    // Each case has a poll to itself, so a call can be blamed on the one key event before it.
    for (const auto& c : cases) {
        key(c.type, c.sym, c.mod, c.repeat);
        const std::vector<Call> expected =
            c.call != nullptr ? std::vector<Call>{{c.call}} : std::vector<Call>{};
        EXPECT_EQ(poll(), expected) << c.name;
    }
}

// The last field of a press tells that Shift was held, as for Shift+Right. For '?' it is false,
// since Shift already went into the character. Letters arrive in upper case: SDLK_r gives 'R'.
TEST_F(SdlInputTest, KeysOfKeyboardPlayArePressedOnTheWayDown) {
    using Key = game::keys::Press::Key;
    using game::keys::Press;
    const struct {
        const char* name;
        Uint32 type;
        SDL_Keycode sym;
        Uint16 mod;
        Uint8 repeat;
        // No value means that the event must not be recorded as a press.
        std::optional<Press> press;
    } cases[] = {
        {"Left", SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 0, Press{Key::Left, 0, false}},
        {"Shift+Right", SDL_KEYDOWN, SDLK_RIGHT, KMOD_LSHIFT, 0, Press{Key::Right, 0, true}},
        {"an arrow held repeats", SDL_KEYDOWN, SDLK_UP, KMOD_NONE, 1, Press{Key::Up, 0, false}},
        {"Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 0, Press{Key::Enter, 0, false}},
        {"Enter held does not", SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1, std::nullopt},
        {"Alt+Enter is full screen", SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 0, std::nullopt},
        {"Ctrl+Left is not", SDL_KEYDOWN, SDLK_LEFT, KMOD_LCTRL, 0, std::nullopt},
        {"released", SDL_KEYUP, SDLK_LEFT, KMOD_NONE, 0, std::nullopt},
        {"Shift+/ is ?", SDL_KEYDOWN, SDLK_SLASH, KMOD_RSHIFT, 0, Press{Key::Char, '?', false}},
        {"/ alone", SDL_KEYDOWN, SDLK_SLASH, KMOD_NONE, 0, std::nullopt},
        {"a letter", SDL_KEYDOWN, SDLK_r, KMOD_NONE, 0, Press{Key::Char, 'R', false}},
        {"H stays the hint's, on release", SDL_KEYDOWN, SDLK_h, KMOD_NONE, 0, std::nullopt},
        {"Escape stays the back key's", SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 0, std::nullopt},
        {"Home", SDL_KEYDOWN, SDLK_HOME, KMOD_NONE, 0, Press{Key::Home, 0, false}},
    };
    for (const auto& c : cases) {
        key(c.type, c.sym, c.mod, c.repeat);
        // Run for its effect on the recorder; the calls it returns, such as full screen for
        // Alt+Enter, are the subject of the test above.
        poll();
        const std::vector<Press> expected =
            c.press ? std::vector<Press>{*c.press} : std::vector<Press>{};
        EXPECT_EQ(m_target.presses, expected) << c.name;
        // The poll helper leaves the presses in place, so without this each case would also see
        // those of the cases before it.
        m_target.presses.clear();
    }
}

}  // namespace
}  // namespace rs::desktop
