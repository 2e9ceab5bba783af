/*
 * Drives the whole game with random but seed-repeatable input, frame by frame, and stops at the
 * first broken rule. Each pass starts a new simulated process when the old one has used up its
 * frames, sends the touches that are due, chooses fresh input, runs one frame and then checks
 * every screen taking part. Gestures are queued by frame number and sent on later passes, so
 * several fingers can overlap. The checks compare the live screen with trackers kept from earlier
 * frames, and flushed settings are carried from one process to the next. The run yields a verdict,
 * the last events before a failure, and figures that can be printed as text.
 */
#include "tests/reliability/monkey.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/transition.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/host/view_factor.h"
#include "game/keys/focus_ring.h"
#include "game/keys/keyboard.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"
#include "game/puzzle/rules.h"
#include "tests/support/harness.h"

namespace rs::reliability {
namespace {

namespace rules = rs::game::rules;
using rs::testing::Harness;

// The second number in statm is the resident size in pages, hence the multiplication by the page
// size. If the file can't be read the result is 0, and run() then skips its memory bound because
// it needs a warm-up sample above 0.
std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// Adds the bytes in use inside the allocator's arenas to those in blocks mapped on their own.
// Large allocations show up in the second figure alone, so leaving it out would hide their growth.
std::int64_t heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

/// The same numbers from the same seed with every standard library.
class Rng {
public:
    // The standard fixes the output of mt19937_64 but not that of its distributions, so the
    // helpers here do their own arithmetic on the raw numbers.
    explicit Rng(std::uint64_t seed) : m_g(seed) {}
    // `n` must be above 0, since the remainder is taken by it. The result lies in 0..n-1.
    int below(int n) { return static_cast<int>(m_g() % static_cast<std::uint64_t>(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and below 1.
    double unit() { return static_cast<double>(m_g() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // The narrowing to float can round a value just below 1 up to 1, so `b` itself is a possible
    // result.
    float range(float a, float b) { return a + static_cast<float>(unit()) * (b - a); }
    /// Index into `weights`, chosen in proportion to them.
    template <std::size_t N>
    int pick(const std::array<double, N>& weights) {
        // Walks the weights and takes each one off `x` until `x` falls inside one. With weights
        // {5, 0, 5} and x = 7: 7 is not below 5, leaving 2; 2 is not below 0; 2 is below 5, so the
        // index is 2. A weight of 0 can't be hit in the loop because `x` doesn't go below 0.
        double total = 0;
        for (double w : weights) total += w;
        double x = unit() * total;
        for (std::size_t i = 0; i < N; ++i) {
            if (x < weights[i]) return static_cast<int>(i);
            x -= weights[i];
        }
        // Reached when rounding in the sum or the subtractions leaves `x` at or above the last
        // weight. The last index comes back even if its weight is 0, so a caller that rules that
        // entry out must handle it.
        return static_cast<int>(N - 1);
    }

private:
    std::mt19937_64 m_g;
};

std::string point(Vec2 p) {
    return formatString("(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
}

// Looks at the first child alone and returns null for a null or empty scene or a child of another
// type. Callers use that null to tell the menu from the puzzle screen.
template <class T>
T* layerOf(Scene* scene) {
    if (scene == nullptr || scene->childCount() == 0) return nullptr;
    return dynamic_cast<T*>(scene->children().front());
}

// --- per-screen bookkeeping ------------------------------------------------------------------

constexpr int kPoints = rules::kFlags;  // 35 slots and the four off-board parking positions

// Board is a point outside the parking columns. The others are parking points: Open is faced by
// the column in its present shift state, Blocked is one of levels 1 to 5 not faced now, and Closed
// is an outer level (0 or 6) not faced now.
enum class PointKind { Board, Open, Blocked, Closed };

// What checkPlay() remembers about one puzzle screen between frames. Slides and shifts are
// recognised by comparing a ball's position with `lastRest`, so anything that places balls
// directly must update that array too.
struct PlayTrack {
    std::array<Vec2, kPoints> points{};
    std::array<Vec2, 26> lastRest{};  // where each ball last stood still
    int landedSlides = 0;
    int lastMoveCount = 0;
    int lastState = 1;
    // -1 until the solve is seen; from then on the move count must stay at the value stored here.
    int movesAtSolve = -1;
    std::int64_t framesSinceMove = 0;
    bool started = false;
};

struct MenuTrack {
    bool menuActive = true;
    bool backArmed = false;
};

// The shift state decides which five of the seven levels are open. In state 1 levels 0 to 4 are
// open, 5 is blocked and 6 is closed; in state 3 levels 2 to 6 are open, 1 is blocked and 0 is
// closed.
PointKind kindOf(const Play_Screen& s, int index) {
    const auto [column, level] = rules::parkPlace(index);
    if (column == rules::ParkColumn::None) return PointKind::Board;
    const int state = column == rules::ParkColumn::Left ? s.Park_Left_Shift : s.Park_Right_Shift;
    // State 1 faces levels 0..4, state 2 levels 1..5, state 3 levels 2..6.
    const int first = state - 1;
    if (level >= first && level <= first + 4) return PointKind::Open;
    if (level >= 1 && level <= 5) return PointKind::Blocked;
    return PointKind::Closed;
}

// A finished action may still be attached to the sprite, so its presence alone doesn't count as
// movement. The cut lines are tested with the same function, as they use the same action tag.
bool ballMoving(const Sprite* ball) {
    const Action* move = ball->actionByTag(Play_Screen::kMoveActionTag);
    return move != nullptr && !move->isDone();
}

// --- input -----------------------------------------------------------------------------------

struct TouchEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind;
    int id;
    Vec2 pixels;
};

const char* nameOf(TouchEvent::Kind k) {
    switch (k) {
        case TouchEvent::Kind::Down:
            return "down";
        case TouchEvent::Kind::Move:
            return "move";
        case TouchEvent::Kind::Up:
            return "up";
        case TouchEvent::Kind::Cancel:
            return "cancel";
    }
    // Reached only for a value outside the enumerators; the switch has no default case.
    return "?";
}

// Selects the weight table in chooseInput(). Result covers every Game_State other than 1, so it
// begins before the result panel exists.
enum class Where { Menu, Play, Result, Transition };

// Holds the one random stream, the queue of coming touches and the trackers of the live screens.
// An object serves for one run: figures, failure text and carried settings are not reset when
// run() starts.
class Monkey {
public:
    explicit Monkey(const MonkeyOptions& options) : m_o(options), m_rng(options.seed) {}

    MonkeyResult run() {
        // A fifth of the run, at most 100000 frames: 50000 frames give a warm-up of 10000, a
        // million give 100000. With fewer than 5 frames it is 0, which `m_frame + 1` never equals,
        // so no warm-up sample is taken.
        const std::int64_t warmUp = std::min<std::int64_t>(m_o.frames / 5, 100000);
        for (m_frame = 0; m_frame < m_o.frames && m_failure.empty(); ++m_frame) {
            // The harness is absent on the first pass only; later a process ends when its frame
            // allowance runs out. The old one must be torn down first, because endProcess() reads
            // its settings out of the harness that startProcess() replaces.
            if (!m_harness || m_processLeft <= 0) {
                if (m_harness) endProcess();
                startProcess();
                if (!m_failure.empty()) break;
            }
            --m_processLeft;
            // Due events go out before new ones are chosen, so a touch that chooseInput() queues
            // for the current frame is sent at the start of the next pass. The comparison with
            // `<=` in applyDueEvents() picks it up there.
            applyDueEvents();
            chooseInput();
            m_keys->beforeFrame();
            m_harness->frames(1);
            // take() hands over what the announcer collected, and the slides and shifts made by
            // keys are counted from its wording. A change to " slid " or " shifted " in those
            // lines would leave the two figures at 0 without failing the run.
            for (const std::string& line : m_harness->announcer().take()) {
                if (line.find(" slid ") != std::string::npos) ++m_fig.keySlides;
                if (line.find(" shifted ") != std::string::npos) ++m_fig.keyShifts;
            }
            ++m_fig.frames;
            if (Director::get().isAnimating()) ++m_fig.animated;
            // The checks come after the frame, when the input and the actions of this pass have
            // taken effect. They set `m_failure`, which ends the loop.
            check();
            if (m_frame + 1 == warmUp) {
                m_fig.residentAfterWarmUp = residentBytes();
                m_fig.heapAfterWarmUp = heapBytes();
            }
        }
        // Sampled while the last process is still alive, as the warm-up sample was. After
        // endProcess() the two would not be comparable.
        m_fig.residentAtEnd = residentBytes();
        m_fig.heapAtEnd = heapBytes();
        if (m_harness) endProcess();
        // A negative bound turns the memory check off, and so does a missing warm-up sample. An
        // earlier failure is kept rather than replaced by this one.
        if (m_failure.empty() && m_o.memoryBoundBytes >= 0 && m_fig.residentAfterWarmUp > 0 &&
            m_fig.residentAtEnd - m_fig.residentAfterWarmUp > m_o.memoryBoundBytes) {
            m_failure =
                formatString("seed %llu: resident memory grew from %lld to %lld bytes (bound %lld)",
                             static_cast<unsigned long long>(m_o.seed),
                             static_cast<long long>(m_fig.residentAfterWarmUp),
                             static_cast<long long>(m_fig.residentAtEnd),
                             static_cast<long long>(m_o.memoryBoundBytes));
        }
        MonkeyResult result;
        result.ok = m_failure.empty();
        result.failure = m_failure;
        result.figures = m_fig;
        return result;
    }

private:
    // --- processes -------------------------------------------------------------------------------

    void startProcess() {
        // Order matters here: the process-wide values are reset, then the harness with its
        // settings and surface is built, and only then is the game entered and launched. The
        // per-process bookkeeping is cleared last.
        ++m_fig.processes;
        rs::game::resetProcessValues();
        static constexpr std::array<std::array<int, 2>, 9> kSurfaces{{{1080, 1920},
                                                                      {768, 1024},
                                                                      {1536, 2048},
                                                                      {720, 1280},
                                                                      {1440, 3200},
                                                                      {2048, 1536},
                                                                      {480, 800},
                                                                      {1081, 1919},
                                                                      {600, 600}}};
        // The sizes include tall, wide, square and odd-numbered surfaces, and one is drawn anew
        // for each process.
        const auto& surface = kSurfaces[m_rng.below(static_cast<int>(kSurfaces.size()))];
        rs::testing::HarnessOptions options;
        options.surfaceWidth = surface[0];
        options.surfaceHeight = surface[1];
        // What an earlier run left, a first run, or an installation with values of its own.
        const int history = m_rng.below(10);
        // Draws 0 to 7 reuse what the last process flushed, 8 leaves the settings empty like a
        // first run, and 9 sets a best value of 0 to 399 and a solved flag of 0 or 1.
        if (history < 8) {
            options.settings = m_carried;
        } else if (history == 9) {
            options.settings[rs::game::kLevelHscoreKey] = m_rng.below(400);
            options.settings[rs::game::kLoopHsKey] = m_rng.below(2);
        }
        m_harness = std::make_unique<Harness>(options);
        m_keys = std::make_unique<rs::game::keys::Keyboard>();
        // An index into the log of the current harness, so it must start over whenever the harness
        // is replaced.
        m_logSeen = 0;
        m_surface = Size{static_cast<float>(surface[0]), static_cast<float>(surface[1])};
        rowshift_native_entry(nullptr);
        if (rs::game::app() == nullptr || !rs::game::app()->launch()) {
            fail("the game did not launch");
            return;
        }
        // Between 20000 and 149999 frames until the next simulated restart.
        m_processLeft = 20000 + m_rng.below(130000);
        m_background = false;
        m_backgroundLeft = 0;
        m_idleLeft = 0;
        m_pending.clear();
        m_reserved.clear();
        m_down.clear();
        m_plays.clear();
        m_menus.clear();
        m_wasTransition = false;
        note(formatString("process %lld on a %dx%d surface",
                          static_cast<long long>(m_fig.processes), surface[0], surface[1]));
    }

    void endProcess() {
        // Takes over flushed values only: whatever the game had set but not flushed is lost, as
        // with a real process that ends. This has to happen before the harness is destroyed.
        m_carried.clear();
        for (const auto& [key, value] : m_harness->settings().flushed()) m_carried[key] = value;
        // The trackers are keyed by screen address, and a later process may place a new screen at
        // an old address. Stale entries would then be taken for that screen's history.
        m_plays.clear();
        m_menus.clear();
        m_keys.reset();
        m_harness.reset();
        rs::game::destroyAppForTesting();
        rs::game::resetProcessValues();
        // Discards the calls recorded since the last check, which would otherwise be counted
        // against the next process.
        AdCall_Jni::takeCalls();
    }

    // --- where the game is
    // -------------------------------------------------------------------------

    /// The layer input goes to (the incoming one during a transition).
    Scene* inputScene() const {
        Scene* running = Director::get().runningScene();
        if (running != nullptr && running->isTransition()) {
            return static_cast<Transition*>(running)->incoming();
        }
        return running;
    }

    // Blocked input is tested first, so a screen behind a block counts as Transition whatever it
    // holds. The tables for the other cases thus apply only while input is accepted.
    Where where() const {
        if (Director::get().inputBlocked()) return Where::Transition;
        Scene* scene = inputScene();
        if (Play_Screen* play = layerOf<Play_Screen>(scene)) {
            return play->Game_State == 1 ? Where::Play : Where::Result;
        }
        return Where::Menu;
    }

    // A node's position is given in its parent's space, so the parent does the conversion. A node
    // without a parent is taken to be in world space already.
    Vec2 worldOf(const Node* node) const {
        const Node* parent = node->parent();
        return parent != nullptr ? parent->toWorldSpace(node->position()) : node->position();
    }

    Vec2 pixelOf(Vec2 world) const { return m_harness->pixelOf(world); }

    // Both coordinates are drawn inside braces, which C++ evaluates from left to right. The order
    // of the draws, and with it the rest of the run, therefore stays the same for a given seed.
    Vec2 jitter(Vec2 world, float amount) {
        return {world.x + m_rng.range(-amount, amount), world.y + m_rng.range(-amount, amount)};
    }

    /// A pixel anywhere, now and then off the surface or not a number at all.
    Vec2 randomPixel() {
        // 85 in 100 points lie on the surface, 10 come from a range five times as wide and high,
        // and 5 have one odd coordinate. On a surface 1080 wide the wider range runs from -2160 to
        // 3240.
        const int k = m_rng.below(100);
        if (k < 85) return {m_rng.range(0, m_surface.width), m_rng.range(0, m_surface.height)};
        if (k < 95) {
            return {m_rng.range(-2 * m_surface.width, 3 * m_surface.width),
                    m_rng.range(-2 * m_surface.height, 3 * m_surface.height)};
        }
        static constexpr float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::max(),
                                         -std::numeric_limits<float>::max(),
                                         -0.0f,
                                         1e-40f};
        // Just one coordinate is odd and the other is an ordinary one, so a handler can't reject
        // the point by looking at a single axis.
        const auto odd = [&] { return kOdd[m_rng.below(7)]; };
        return m_rng.chance(0.5) ? Vec2{odd(), m_rng.range(0, m_surface.height)}
                                 : Vec2{m_rng.range(0, m_surface.width), odd()};
    }

    // --- scheduling touches ----------------------------------------------------------------------

    int freeId() {
        // An id is free when its finger is up and it has no events still queued. Without the
        // second test two gestures could share an id and mix their moves. Returns -1 when all 12
        // are taken, which callers must check.
        std::vector<int> ids;
        for (int id = 0; id < 12; ++id) {
            if (m_down.count(id) == 0 && m_reserved.count(id) == 0) ids.push_back(id);
        }
        if (ids.empty()) return -1;
        return ids[m_rng.below(static_cast<int>(ids.size()))];
    }

    // Events for the same frame keep the order in which they were queued, as a multimap inserts
    // equal keys at the end of their group. A Down and a Move for one frame therefore go out in
    // that order.
    void schedule(std::int64_t frame, TouchEvent::Kind kind, int id, Vec2 pixels) {
        m_pending.emplace(frame, TouchEvent{kind, id, pixels});
        ++m_reserved[id];
    }

    // Needed before a finger is cancelled early: its remaining moves and its end would otherwise
    // arrive later as events without a start. The reservation goes too, so the id is free again
    // once the finger is up.
    void dropPending(int id) {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->second.id == id) {
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        m_reserved.erase(id);
    }

    // The single way for touches to reach the director, used for queued and immediate events
    // alike. `m_down` is updated beside each call so that a later cancel can name the finger's
    // last position.
    void send(const TouchEvent& e) {
        Director& d = Director::get();
        ++m_fig.touchEvents;
        note(formatString("%s %d at %s", nameOf(e.kind), e.id, point(e.pixels).c_str()));
        switch (e.kind) {
            case TouchEvent::Kind::Down:
                m_down[e.id] = e.pixels;
                // Tells the keyboard code about the pointer before the game sees the touch.
                m_keys->pointerUsed();
                d.touchBegan(e.id, e.pixels);
                break;
            case TouchEvent::Kind::Move:
                // A stray move has no entry in `m_down`; adding one here would invent a finger
                // that nothing ever lifts.
                if (m_down.count(e.id) != 0) m_down[e.id] = e.pixels;
                d.touchMoved(e.id, e.pixels);
                break;
            case TouchEvent::Kind::Up:
                m_down.erase(e.id);
                d.touchEnded(e.id, e.pixels);
                break;
            case TouchEvent::Kind::Cancel:
                m_down.erase(e.id);
                d.touchCancelled(e.id, e.pixels);
                break;
        }
        m_fig.maxFingersDown = std::max<std::int64_t>(m_fig.maxFingersDown, m_down.size());
    }

    void applyDueEvents() {
        while (!m_pending.empty() && m_pending.begin()->first <= m_frame) {
            // The event is copied because the queue entry is erased before it is sent. Its
            // reservation is counted down first, so after the last event of a gesture the id is
            // free for new input.
            const TouchEvent e = m_pending.begin()->second;
            m_pending.erase(m_pending.begin());
            auto r = m_reserved.find(e.id);
            if (r != m_reserved.end() && --r->second <= 0) m_reserved.erase(r);
            send(e);
        }
    }

    /// A touch that goes down, travels `delta` (world units) in `steps` moves and ends.
    void gesture(int id, Vec2 fromWorld, Vec2 delta, int steps, std::int64_t start) {
        // With 4 steps the moves lie at 1/4, 2/4, 3/4 and the whole of `delta`, each 0 to 2 frames
        // after the one before, so some share a frame. With 0 steps the loop is skipped, nothing
        // is divided, and the touch ends where it began.
        const Vec2 from = pixelOf(fromWorld);
        schedule(start, TouchEvent::Kind::Down, id, from);
        std::int64_t at = start + m_rng.below(2);
        Vec2 last = from;
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            last = pixelOf({fromWorld.x + delta.x * t, fromWorld.y + delta.y * t});
            schedule(at, TouchEvent::Kind::Move, id, last);
            at += m_rng.below(3);
        }
        // One draw decides two things: below 3 the finger rests for 60 to 299 frames before it
        // lifts, and from 90 up the touch ends with a cancel instead of an up.
        const int end = m_rng.below(100);
        if (end < 3) {
            at += 60 + m_rng.below(240);  // a finger that rests for a while
        } else {
            at += m_rng.below(4);
        }
        // Puts the end at least one frame after the start. Otherwise a touch without moves or
        // delay could begin and end between the same two frames.
        schedule(std::max(at, start + 1),
                 end < 90 ? TouchEvent::Kind::Up : TouchEvent::Kind::Cancel, id, last);
    }

    // At most one move with no travel, so the finger stays on its point for the whole touch.
    void tap(int id, Vec2 world, std::int64_t start) {
        gesture(id, world, {0, 0}, m_rng.below(2), start);
    }

    /// A swipe of a random length and direction (now and then below the threshold, or slanted).
    Vec2 swipeDelta(float visibleWidth, bool preferVertical) {
        float length = 0;
        const int k = m_rng.below(100);
        // As shares of the visible width: 70 in 100 swipes cover 5.5 to 25 percent, 20 cover up to
        // 5 percent, and 10 cover 25 to 150 percent, which can run off the screen.
        if (k < 70) {
            length = m_rng.range(0.055f, 0.25f);
        } else if (k < 90) {
            length = m_rng.range(0.0f, 0.05f);
        } else {
            length = m_rng.range(0.25f, 1.5f);
        }
        length *= visibleWidth;
        const bool vertical = m_rng.chance(preferVertical ? 0.7 : 0.3);
        const float sign = m_rng.chance(0.5) ? 1.0f : -1.0f;
        Vec2 d = vertical ? Vec2{0, sign * length} : Vec2{sign * length, 0};
        // The sideways part is at most as long as the swipe itself, so the slant reaches 45
        // degrees at the extreme. A length of 100 with a slant of -40 gives (100, -40) for a swipe
        // to the right.
        if (m_rng.chance(0.1)) {
            const float slant = m_rng.range(-length, length);
            if (vertical) {
                d.x = slant;
            } else {
                d.y = slant;
            }
        }
        return d;
    }

    // --- choosing the next input
    // -------------------------------------------------------------------

    enum Choice {
        // The values are indices into the weight tables of chooseInput(), which list bare numbers.
        // A choice added or moved here must be added or moved in all four tables.
        kTapTarget,
        kSwipeTarget,
        kTapRandom,
        kSwipeRandom,
        kTwoFingers,
        kTenFingers,
        kCancelFinger,
        kStray,
        kBackKey,
        kOtherKey,
        kBackground,
        kScaleView,
        kArrange,
        kIdle,
        kLeave,
        kPressKey,
        kChoices
    };

    // In the background the one thing that happens is the countdown to the return; while idle
    // nothing new is chosen, though queued touches still go out. Otherwise about 12 frames in 100
    // get new input, one in eight or so.
    void chooseInput() {
        if (m_background) {
            if (--m_backgroundLeft <= 0) foreground();
            return;
        }
        if (m_idleLeft > 0) {
            --m_idleLeft;
            return;
        }
        if (!m_rng.chance(0.12)) return;
        const Where w = where();
        std::array<double, kChoices> weights{};
        switch (w) {
            case Where::Play:
                weights = {10, 45, 5, 3, 4, 0.3, 2, 0.5, 0.4, 0.5, 0.25, 0.4, 2.5, 1.5, 0.6, 20};
                // `m_restless` is drawn per puzzle screen. At 0.1 the weight for leaving falls
                // from 0.6 to 0.06 and the game tends to last; at 3.0 it rises to 1.8.
                weights[kBackKey] *= m_restless;
                weights[kLeave] *= m_restless;
                // arrange() doesn't test the board itself, so a weight of 0 is what keeps it away
                // from one in motion.
                if (!canArrange()) weights[kArrange] = 0;
                break;
            case Where::Result:
                weights = {20, 0, 5, 3, 1, 0.2, 1, 0.5, 1, 0.5, 0.3, 0.5, 0, 2, 0, 3};
                break;
            case Where::Menu:
                weights = {40, 0, 8, 5, 3, 0.3, 2, 0.5, 2, 0.5, 0.4, 0.6, 0, 4, 0, 4};
                break;
            case Where::Transition:
                weights = {5, 0, 5, 2, 1, 0.2, 1, 0.5, 2, 0.5, 0.3, 1, 0, 1, 0, 2};
                break;
        }
        if (!m_o.keyboard) weights[kPressKey] = 0;
        int choice = m_rng.pick(weights);
        // pick()'s fallback for rounding is the last choice, which was kLeave before keys.
        if (choice == kPressKey && !m_o.keyboard) choice = kLeave;
        switch (choice) {
            case kTapTarget:
                tapTarget(w);
                break;
            case kSwipeTarget:
                swipeTarget();
                break;
            case kTapRandom:
                if (const int id = freeId(); id >= 0) {
                    // The pixel is queued as it is, so values such as infinity reach the touch
                    // handlers without passing through a coordinate conversion. The random swipe
                    // below converts to scene coordinates and back.
                    const Vec2 p = randomPixel();
                    schedule(m_frame, TouchEvent::Kind::Down, id, p);
                    schedule(m_frame + 1 + m_rng.below(6),
                             m_rng.chance(0.9) ? TouchEvent::Kind::Up : TouchEvent::Kind::Cancel,
                             id, p);
                }
                break;
            case kSwipeRandom:
                if (const int id = freeId(); id >= 0) {
                    const Vec2 from = Director::get().viewToScene(randomPixel());
                    const float width = Director::get().visibleSize().width;
                    gesture(id, from, swipeDelta(width, m_rng.chance(0.5)), 1 + m_rng.below(6),
                            m_frame);
                }
                break;
            case kTwoFingers:
                // The first gesture reserves its id as it is queued, so the second one gets
                // another. It starts 0 to 5 frames later, which usually lets the two overlap.
                swipeTarget();
                if (m_rng.chance(0.5)) {
                    tapTarget(w, m_frame + m_rng.below(6));
                } else {
                    swipeTarget(m_frame + m_rng.below(6));
                }
                break;
            case kTenFingers:
                tenFingers();
                break;
            case kCancelFinger:
                if (!m_down.empty()) {
                    auto it = m_down.begin();
                    std::advance(it, m_rng.below(static_cast<int>(m_down.size())));
                    // Copied out of the map before anything is changed, since send() erases the
                    // entry that `it` points to.
                    const TouchEvent e{TouchEvent::Kind::Cancel, it->first, it->second};
                    dropPending(e.id);
                    send(e);
                }
                break;
            case kStray:
                stray();
                break;
            case kBackKey:
                key(kKeyBack);
                break;
            case kOtherKey: {
                static constexpr int kKeys[] = {0, 4, 5, 7, 66, 82, -1, 2147483647, -2147483647};
                key(kKeys[m_rng.below(9)]);
                break;
            }
            case kBackground:
                background();
                break;
            case kScaleView:
                scaleView();
                break;
            case kArrange:
                arrange();
                break;
            case kIdle:
                m_idleLeft = 30 + m_rng.below(300);
                note(formatString("idle for %d frames", m_idleLeft));
                break;
            case kLeave:
                leave();
                break;
            case kPressKey:
                pressKey(w);
                break;
            default:
                break;
        }
    }

    void tapTarget(Where w, std::int64_t start = -1) {
        const int id = freeId();
        if (id < 0) return;
        if (start < 0) start = m_frame;
        Scene* scene = inputScene();
        if (HelloWorld* menu = layerOf<HelloWorld>(scene)) {
            // With the menu active, 35 in 100 taps go to the play button, 25 to sound and 40 to
            // rank. With it inactive, `k < 20` implies `k < 35`, so 20 in 100 go to the play
            // button although it should not act, and the rest to the back button.
            const Sprite* target = menu->Intro_Back_Btn;
            const int k = m_rng.below(100);
            if (menu->Menu_Active || k < 20) {
                target = k < 35 ? menu->Play_Btn : k < 60 ? menu->Sound_Btn : menu->Rank_Btn;
            }
            tap(id, jitter(worldOf(target), 20), start);
            return;
        }
        Play_Screen* play = layerOf<Play_Screen>(scene);
        if (play == nullptr) {
            tap(id, Director::get().viewToScene(randomPixel()), start);
            return;
        }
        if (w == Where::Result || play->Game_State == 1000) {
            // The panel's items may not exist yet in the Result state, hence the null test. One
            // time in five the tap goes to a board slot instead, even with the panel up.
            if (play->Result_Home_Item != nullptr && m_rng.chance(0.8)) {
                const Sprite* item =
                    m_rng.chance(0.5) ? play->Result_Home_Item : play->Result_Play_Item;
                tap(id, jitter(worldOf(item), 15), start);
                return;
            }
        }
        const int slot = m_rng.below(rules::kSlots);
        tap(id, jitter(play->toWorldSpace(play->slotPoint(slot)), 30 * play->Scale_X), start);
    }

    void swipeTarget(std::int64_t start = -1) {
        const int id = freeId();
        if (id < 0) return;
        if (start < 0) start = m_frame;
        Play_Screen* play = layerOf<Play_Screen>(inputScene());
        if (play == nullptr) return;
        const float width = play->Visible_Size.width;
        const int k = m_rng.below(100);
        // The ranges fall through. Below 45 a legal slide is tried; if the board has none, the
        // next test also holds and a column shift is made. 45 to 59 shift a column, 60 to 67 start
        // on a cut line, 68 to 79 on an outer slot and 80 to 99 on any slot.
        if (k < 45 && legalSlide(*play, id, start)) return;
        if (k < 60 && columnShift(*play, id, start)) return;
        Vec2 from;
        bool column = false;
        if (k < 68) {
            const Sprite* line = m_rng.chance(0.5) ? play->Cut_Line_Left : play->Cut_Line_Right;
            const Rect box = line->boundingBox();
            from = play->toWorldSpace(
                {m_rng.range(box.minX(), box.maxX()), m_rng.range(box.minY(), box.maxY())});
            column = true;
        } else {
            int slot = m_rng.below(rules::kSlots);
            if (k < 80) slot = rules::slotIndex(1 + m_rng.below(5), m_rng.chance(0.5) ? 0 : 6);
            // Slots in positions 0 and 6 are parking slots, where a vertical swipe means
            // something. The flag makes swipeDelta() choose vertical 70 times in 100 instead of
            // 30.
            column = rules::positionOf(slot) == 0 || rules::positionOf(slot) == 6;
            from = jitter(play->toWorldSpace(play->slotPoint(slot)), 25 * play->Scale_X);
        }
        gesture(id, from, swipeDelta(width, column), 1 + m_rng.below(5), start);
    }

    /// The ball on `slot` can slide one place along `direction` (-1, +1) as the board stands.
    static bool slides(const Play_Screen& s, int slot, int direction) {
        // slideFor() may yield no slide for a slot and direction, so the result is tested before
        // it is dereferenced. Whether the move is possible is read from the slot flags, not from
        // ball positions.
        const std::optional<rules::Slide> slide =
            rules::slideFor(rules::codeForSlot(slot), direction);
        return slide && rules::canSlide(s.Slot_Empty, *slide);
    }

    /// A swipe that slides a ball at rest into an empty neighbour, as a player mostly does.
    bool legalSlide(const Play_Screen& s, int id, std::int64_t start) {
        // Collects every slide the flags allow and picks one evenly. Returns false without using
        // the id when there is none, so the caller can still spend it on another gesture.
        std::vector<std::pair<int, int>> moves;  // slot, direction
        for (int slot = 0; slot < rules::kSlots; ++slot) {
            for (const int direction : {-1, 1}) {
                if (slides(s, slot, direction)) moves.emplace_back(slot, direction);
            }
        }
        if (moves.empty()) return false;
        const auto [slot, direction] = moves[m_rng.below(static_cast<int>(moves.size()))];
        const Vec2 from = jitter(s.toWorldSpace(s.slotPoint(slot)), 15 * s.Scale_X);
        const float travel = m_rng.range(0.06f, 0.2f) * s.Visible_Size.width;
        gesture(id, from, {static_cast<float>(direction) * travel, 0}, 1 + m_rng.below(4), start);
        return true;
    }

    /// A swipe that shifts a parking column, from one of its slots or its line.
    bool columnShift(const Play_Screen& s, int id, std::int64_t start) {
        // A raised column can only go down and a centred one either way; in the remaining state it
        // goes up. Downward travel is negative in y. One of these cases always applies, so the
        // function doesn't report failure.
        const bool left = m_rng.chance(0.5);
        const int state = left ? s.Park_Left_Shift : s.Park_Right_Shift;
        const bool down =
            state == rules::kRaised || (state == rules::kCentred && m_rng.chance(0.5));
        Vec2 from;
        if (m_rng.chance(0.3)) {
            const Sprite* line = left ? s.Cut_Line_Left : s.Cut_Line_Right;
            from = worldOf(line);
        } else {
            const int slot = rules::slotIndex(1 + m_rng.below(5), left ? 0 : 6);
            from = jitter(s.toWorldSpace(s.slotPoint(slot)), 15 * s.Scale_X);
        }
        const float travel = m_rng.range(0.06f, 0.2f) * s.Visible_Size.width;
        gesture(id, from, {0, down ? -travel : travel}, 1 + m_rng.below(4), start);
        return true;
    }

    void tenFingers() {
        // Takes those of ids 0 to 9 that are free, so fewer fingers go down when some are in use.
        // All of them start on the same frame, and one with 0 steps just touches and lifts.
        std::vector<int> ids;
        for (int id = 0; id < 10; ++id) {
            if (m_down.count(id) == 0 && m_reserved.count(id) == 0) ids.push_back(id);
        }
        note(formatString("%zu fingers at once", ids.size()));
        const float width = Director::get().visibleSize().width;
        for (int id : ids) {
            const Vec2 from = Director::get().viewToScene(
                {m_rng.range(0, m_surface.width), m_rng.range(0, m_surface.height)});
            gesture(id, from, swipeDelta(width, m_rng.chance(0.5)), m_rng.below(6), m_frame);
        }
    }

    /// Events a platform should not send: a move or an end without a start, a second start.
    void stray() {
        // These events bypass the queue and go out at once. A second Down needs a finger that is
        // already down; when there is none, kind 2 falls through and becomes an Up without a
        // start.
        const int kind = m_rng.below(3);
        if (kind == 2 && !m_down.empty()) {
            const int id = m_down.begin()->first;
            send(TouchEvent{TouchEvent::Kind::Down, id, randomPixel()});
            return;
        }
        const int id = freeId();
        if (id < 0) return;
        const TouchEvent e{kind == 0 ? TouchEvent::Kind::Move : TouchEvent::Kind::Up, id,
                           randomPixel()};
        send(e);
    }

    // Keyboard play: mostly the arrows and moves while playing, any key of it anywhere.
    void pressKey(Where w) {
        // The plain arrows appear twice, so 8 of the 12 entries move and 4 are Shift combinations.
        // The draw below uses the literal lengths 12 and 15, which must follow any change to the
        // lists.
        static constexpr const char* kPlay[] = {
            "Left",     "Right",      "Up",   "Down",  "Shift+Left", "Shift+Right",
            "Shift+Up", "Shift+Down", "Left", "Right", "Up",         "Down"};
        static constexpr const char* kAny[] = {"Enter", "Space", "Tab",    "Shift+Tab", "Home",
                                               "R",     "S",     "?",      "F1",        "L",
                                               "T",     "H",     "Escape", "Backspace", "Q"};
        // Half of the key choices during play try a complete legal move. The remaining ones press
        // single keys, mostly from the first list.
        if (w == Where::Play && m_rng.chance(0.5) && keyedMove()) return;
        const bool play = w == Where::Play && m_rng.chance(0.85);
        const char* name = play ? kPlay[m_rng.below(12)] : kAny[m_rng.below(15)];
        const int repeat = m_rng.chance(0.2) ? 2 + m_rng.below(4) : 1;
        ++m_fig.presses;
        note(formatString("press %s x%d", name, repeat));
        // The result of parsePress() is dereferenced without a test, so every name in the lists
        // must be one it accepts. `presses` counts the whole group of repeats once.
        for (int i = 0; i < repeat; ++i) m_keys->press(*rs::game::keys::parsePress(name));
    }

    /// A legal slide or a column shift as a keyboard player makes it: the arrows take the ring
    /// to the slot, Shift and an arrow make the move.
    bool keyedMove() {
        // The list of moves can't be empty: each parking slot adds a shift whatever the board
        // looks like. Slides are added only where the slot flags allow them.
        Play_Screen* play = layerOf<Play_Screen>(inputScene());
        if (play == nullptr) return false;
        std::vector<std::pair<int, int>> moves;  // slot, direction (-1, +1 slide; -2, +2 shift)
        for (int slot = 0; slot < rules::kSlots; ++slot) {
            const int position = rules::positionOf(slot);
            if (position == 0 || position == 6) {
                moves.emplace_back(slot, m_rng.chance(0.5) ? -2 : 2);
            }
            for (const int direction : {-1, 1}) {
                if (slides(*play, slot, direction)) moves.emplace_back(slot, direction);
            }
        }
        const auto [slot, direction] = moves[m_rng.below(static_cast<int>(moves.size()))];
        const rs::game::keys::FocusRing* ring = rs::game::keys::FocusRing::of(*play);
        // Without a ring the path is planned from row 3, position 3. A missing or hidden ring also
        // gets a press of Space before the arrows.
        int at = ring != nullptr ? ring->slot() : rules::slotIndex(3, 3);
        std::vector<const char*> names;
        if (ring == nullptr || !ring->isVisible()) names.push_back("Space");
        // Rows are matched first, a whole row of positions at a time, and then the slots within
        // the row. From a ring one row above and two places left of the target the keys are Down,
        // Right, Right.
        for (; rules::rowOf(at) < rules::rowOf(slot); at += rules::kPositions)
            names.push_back("Down");
        for (; rules::rowOf(at) > rules::rowOf(slot); at -= rules::kPositions)
            names.push_back("Up");
        for (; at < slot; ++at) names.push_back("Right");
        for (; at > slot; --at) names.push_back("Left");
        // Indexed by direction + 2: -2 is Shift+Down, -1 Shift+Left, 1 Shift+Right and 2 Shift+Up.
        // The empty string stands at direction 0, which is not produced.
        static constexpr const char* kMoves[] = {"Shift+Down", "Shift+Left", "", "Shift+Right",
                                                 "Shift+Up"};
        names.push_back(kMoves[direction + 2]);
        ++m_fig.presses;
        note(formatString("keyed move from slot %d, direction %d", slot, direction));
        for (const char* name : names) m_keys->press(*rs::game::keys::parsePress(name));
        return true;
    }

    void key(int code) {
        ++m_fig.keys;
        note(formatString("key %d", code));
        Director::get().keyReleased(code);
    }

    void background() {
        // The platform takes the fingers away when the app leaves the screen.
        while (!m_down.empty()) {
            // The entry is copied, not referenced, because send() erases it. That erasure is also
            // what ends the loop.
            const auto [id, at] = *m_down.begin();
            dropPending(id);
            send(TouchEvent{TouchEvent::Kind::Cancel, id, at});
        }
        m_pending.clear();
        m_reserved.clear();
        ++m_fig.backgrounds;
        note("background");
        rs::game::app()->enterBackground();
        // One time in twenty the call is repeated, so the game must bear a second notice without a
        // return in between. foreground() does the same.
        if (m_rng.chance(0.05)) rs::game::app()->enterBackground();
        m_background = true;
        // A value of 1 means one frame in the background: this pass still runs its frame, and the
        // next chooseInput() counts down to 0 and returns to the foreground.
        m_backgroundLeft = 1 + m_rng.below(180);
    }

    void foreground() {
        note("foreground");
        rs::game::app()->enterForeground();
        if (m_rng.chance(0.05)) rs::game::app()->enterForeground();
        m_background = false;
    }

    void scaleView() {
        const float h = eDeviceScreenHeight;
        // Ordinary heights hold three of the 17 places. The others are limits of the screen
        // height, values just beside them, negatives, and numbers at the edges of the float
        // format.
        const float values[] = {m_rng.range(0, 0.5f * h),
                                m_rng.range(0, 0.5f * h),
                                m_rng.range(0, 0.5f * h),
                                0.0f,
                                0.1f * h,
                                h,
                                h - 1,
                                std::nextafter(h, 0.0f),
                                2 * h,
                                -1.0f,
                                -0.0f,
                                1e-40f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::max(),
                                -1e30f};
        const float v = values[m_rng.below(static_cast<int>(std::size(values)))];
        ++m_fig.scaleViews;
        note(formatString("scaleView(%g)", static_cast<double>(v)));
        rs::game::scaleView(v);
    }

    // Uses a normal tap on the home or replay button, so leaving passes through the same touch
    // handling as a player's finger.
    void leave() {
        Play_Screen* play = layerOf<Play_Screen>(inputScene());
        const int id = freeId();
        if (play == nullptr || id < 0) return;
        const Sprite* button = m_rng.chance(0.5) ? play->Home_Btn : play->Replay_Btn;
        tap(id, worldOf(button), m_frame);
    }

    // --- a nearly solved board -------------------------------------------------------------------

    bool canArrange() const {
        // arrange() writes positions and slot flags directly. A running move would later overwrite
        // them, and with both columns centred all the board's slots are open, which its simple
        // flag layout relies on.
        if (Director::get().inputBlocked()) return false;
        const Play_Screen* s = layerOf<Play_Screen>(Director::get().runningScene());
        if (s == nullptr || s->Game_State != 1 || s->Game_Started != 1) return false;
        if (s->Park_Left_Shift != rules::kCentred || s->Park_Right_Shift != rules::kCentred) {
            return false;
        }
        if (ballMoving(s->Cut_Line_Left) || ballMoving(s->Cut_Line_Right)) return false;
        for (int i = 1; i <= 25; ++i) {
            if (ballMoving(s->Ball[i])) return false;
        }
        return true;
    }

    /// Every row one colour, except that one end ball of one row waits in that row's parking
    /// slot; then, most times, the swipe that brings it back.
    void arrange() {
        // Must follow a successful canArrange() in the same pass, since neither the screen nor its
        // state is tested again. The colours are shuffled over the rows first, then the five balls
        // within each row.
        Play_Screen* s = layerOf<Play_Screen>(Director::get().runningScene());
        std::array<int, 5> colourOfRow{0, 1, 2, 3, 4};
        for (int i = 4; i > 0; --i) std::swap(colourOfRow[i], colourOfRow[m_rng.below(i + 1)]);
        const int row = 1 + m_rng.below(5);
        const bool left = m_rng.chance(0.5);
        // All slots start empty and the four off-board positions not empty; the loop below then
        // clears the flag of each slot that receives a ball.
        for (int i = 0; i < rules::kFlags; ++i) s->Slot_Empty[i] = i < rules::kSlots;
        for (int i = rules::kSlots; i < rules::kFlags; ++i) s->Slot_Empty[i] = false;
        for (int r = 1; r <= 5; ++r) {
            std::array<int, 5> balls{};
            // Colour 2 owns balls 11 to 15: 2 * 5 + k + 1 for k from 0 to 4. This matches the tag
            // rule tested in checkPlay().
            for (int k = 0; k < 5; ++k) balls[k] = colourOfRow[r - 1] * 5 + k + 1;
            for (int i = 4; i > 0; --i) std::swap(balls[i], balls[m_rng.below(i + 1)]);
            for (int column = 1; column <= 5; ++column) {
                int position = column;
                // For a ball parked on the left the row fills positions 0, 2, 3, 4 and 5, leaving
                // 1 empty. A single slide to the right completes it.
                if (r == row && left && column == 1) position = 0;
                if (r == row && !left && column == 5) position = 6;
                const int index = rules::slotIndex(r, position);
                s->Slot_Empty[index] = false;
                s->Ball[balls[column - 1]]->setPosition(s->slotPoint(index));
            }
        }
        // Without this the next check would see balls jump across the board and report illegal
        // moves. at() throws if check() has not met this screen yet.
        PlayTrack& t = m_plays.at(s);
        for (int i = 1; i <= 25; ++i) t.lastRest[i] = s->Ball[i]->position();
        ++m_fig.arranged;
        note(formatString("nearly solved board, row %d parked %s", row, left ? "left" : "right"));
        // Another finger would lend the swipe its slot, a squeeze under way would move the slot
        // from under it, and a slide before the check pass would undo it: such solves are left to
        // chance.
        const Action* squeeze =
            Director::get().runningScene()->actionByTag(rs::game::kSqueezeActionTag);
        if (!m_down.empty() || !m_pending.empty() || (squeeze != nullptr && !squeeze->isDone()) ||
            m_rng.chance(0.2)) {
            return;
        }
        const int id = freeId();
        if (id < 0) return;
        // Keeps other input away for 16 frames while the two-step swipe begins on the next frame
        // and its slide gets under way.
        m_idleLeft = 16;
        const Vec2 from = s->toWorldSpace(s->slotPoint(rules::slotIndex(row, left ? 0 : 6)));
        const float travel = 0.1f * s->Visible_Size.width;
        gesture(id, from, {left ? travel : -travel, 0}, 2, m_frame + 1);
    }

    // --- checks ----------------------------------------------------------------------------------

    void note(std::string what) {
        // Keeps the last 60 events for the failure text, with the frame number in front of each.
        m_recent.push_back(formatString("frame %lld: ", static_cast<long long>(m_frame)) +
                           std::move(what));
        if (m_recent.size() > 60) m_recent.pop_front();
    }

    // The first failure wins, and later ones are dropped because they may just follow from it. A
    // non-empty text also ends the loop in run().
    void fail(const std::string& what) {
        if (!m_failure.empty()) return;
        m_failure =
            formatString(
                "seed %llu, frame %lld (process %lld): ", static_cast<unsigned long long>(m_o.seed),
                static_cast<long long>(m_frame), static_cast<long long>(m_fig.processes)) +
            what + "\nlast events:\n";
        for (const std::string& line : m_recent) m_failure += "  " + line + "\n";
    }

    void check() {
        Director& d = Director::get();
        Scene* running = d.runningScene();
        if (running == nullptr) return fail("no running scene");
        // The loop must run exactly when the app is in the foreground. Both values being equal
        // means it runs in the background or stands still in the foreground.
        if (d.isAnimating() == m_background) {
            return fail(m_background ? "the frame loop runs in the background"
                                     : "the frame loop stands still in the foreground");
        }
        checkLog();
        checkValues();

        // Every screen that takes part in the frame, both sides of a transition included.
        std::vector<Scene*> scenes;
        const bool transition = running->isTransition();
        if (transition) {
            auto* t = static_cast<Transition*>(running);
            if (t->outgoing() != nullptr) scenes.push_back(t->outgoing());
            if (t->incoming() != nullptr) scenes.push_back(t->incoming());
            // Counted on the first frame of a transition only; the remembered flag stops the
            // frames after it from adding to the figure.
            if (!m_wasTransition) ++m_fig.transitions;
        } else {
            scenes.push_back(running);
        }
        m_wasTransition = transition;

        std::set<const Play_Screen*> plays;
        std::set<const HelloWorld*> menus;
        for (Scene* scene : scenes) {
            if (Play_Screen* play = layerOf<Play_Screen>(scene)) {
                plays.insert(play);
                checkPlay(*play);
            } else if (HelloWorld* menu = layerOf<HelloWorld>(scene)) {
                menus.insert(menu);
                checkMenu(*menu);
            } else {
                return fail("a scene holds neither the menu nor a puzzle screen");
            }
            if (!m_failure.empty()) return;
        }
        // Drops the trackers of screens that are gone. A new screen can be given the same address,
        // and it must then start with a fresh tracker.
        std::erase_if(m_plays, [&](const auto& e) { return plays.count(e.first) == 0; });
        std::erase_if(m_menus, [&](const auto& e) { return menus.count(e.first) == 0; });

        for (const std::string& call : AdCall_Jni::takeCalls()) {
            if (call == "showFullScreenAd") ++m_adCalls;
        }
        // Has to come after checkPlay(), which counts a solve when the panel state is first seen.
        // Both totals run over all processes, so each panel must have asked for its ad by the end
        // of that same frame.
        if (m_adCalls != m_fig.solves) {
            fail(formatString("%lld full-screen ads asked for after %lld result panels",
                              static_cast<long long>(m_adCalls),
                              static_cast<long long>(m_fig.solves)));
        }
    }

    void checkLog() {
        auto& capture = m_harness->log();
        const auto& lines = capture.lines();
        for (; m_logSeen < lines.size(); ++m_logSeen) {
            if (lines[m_logSeen].level == LogLevel::Error) {
                return fail("error logged: " + lines[m_logSeen].tag + ": " +
                            lines[m_logSeen].message);
            }
        }
        // The buffer and the index are reset together; an old index would skip the first lines of
        // the emptied log.
        if (lines.size() > 4096) {
            capture.clear();
            m_logSeen = 0;
        }
        // The recording audio keeps every call; a long run must not grow on that account.
        RecordingAudio& audio = m_harness->audio();
        if (audio.effects().size() > 4096 || audio.calls().size() > 4096) audio.clear();
    }

    void checkValues() {
        if (MUSIC != 0 && MUSIC != 1) return fail(formatString("MUSIC is %d", MUSIC));
        const MusicState music = m_harness->audio().musicState();
        // Music must play exactly when the app is in the foreground and MUSIC is 1, so silence at
        // the wrong time fails as well as sound.
        const bool shouldPlay = !m_background && MUSIC == 1;
        if ((music == MusicState::Playing) != shouldPlay) {
            return fail(formatString("music %s with MUSIC %d %s",
                                     music == MusicState::Playing ? "plays" : "is silent", MUSIC,
                                     m_background ? "in the background" : "in the foreground"));
        }
        // The best value and the solved flag are stored as soon as they change.
        const MemorySettings& store = m_harness->settings();
        if (store.dirty()) return fail("the settings store holds values it has not flushed");
        // A key that was never stored reads as 0, so a fresh installation passes as long as the
        // game's value is 0 too.
        const auto stored = [&](const char* key) {
            const auto it = store.flushed().find(key);
            return it == store.flushed().end() ? 0 : it->second;
        };
        if (stored(rs::game::kLevelHscoreKey) != LEVEL_HSCORE) {
            return fail(formatString("LEVEL_HSCORE %d but the store holds %d", LEVEL_HSCORE,
                                     stored(rs::game::kLevelHscoreKey)));
        }
        if (stored(rs::game::kLoopHsKey) != LOOP_HS) {
            return fail(formatString("LOOP_HS %d but the store holds %d", LOOP_HS,
                                     stored(rs::game::kLoopHsKey)));
        }
    }

    void checkMenu(const HelloWorld& m) {
        // A new tracker assumes an active menu, so a menu that opens that way doesn't count as a
        // closed introduction. The figures rise only when a flag turns from false to true, and a
        // moment with both false is accepted.
        auto [it, fresh] = m_menus.try_emplace(&m);
        MenuTrack& t = it->second;
        if (fresh) ++m_fig.menus;
        if (m.Menu_Active && m.Back_Armed) return fail("the menu and the introduction both act");
        if (!t.backArmed && m.Back_Armed) ++m_fig.introsShown;
        if (!t.menuActive && m.Menu_Active) ++m_fig.introsClosed;
        t.menuActive = m.Menu_Active;
        t.backArmed = m.Back_Armed;
    }

    void checkPlay(const Play_Screen& s) {
        auto [it, fresh] = m_plays.try_emplace(&s);
        PlayTrack& t = it->second;
        if (fresh) {
            ++m_fig.games;
            // Some games are left at once, some played for long.
            static constexpr double kRestlessness[] = {0.1, 1.0, 3.0};
            m_restless = kRestlessness[m_rng.below(3)];
            // The points are recorded once, from the new screen. The four off-board parking
            // positions are not slots, so they are computed from the column's x and the top or
            // bottom y.
            for (int i = 0; i < rules::kSlots; ++i) t.points[i] = s.slotPoint(i);
            for (const rules::ParkColumn c : {rules::ParkColumn::Left, rules::ParkColumn::Right}) {
                const int x = c == rules::ParkColumn::Left ? s.Park_Left_X : s.Park_Right_X;
                t.points[rules::parkFlag(c, rules::kLevelAbove)] = s.screenPoint(x, s.Park_Top_Y);
                t.points[rules::parkFlag(c, rules::kLevelBelow)] =
                    s.screenPoint(x, s.Park_Bottom_Y);
            }
            for (int i = 1; i <= 25; ++i) {
                if (s.Ball[i] == nullptr) return fail(formatString("ball %d is missing", i));
                t.lastRest[i] = s.Ball[i]->position();
            }
            if (s.Move_Count != 0 || s.Game_State != 1 || s.Game_Started != 0) {
                return fail("a new puzzle screen is not at its start");
            }
        }
        if (s.Game_Started == 1 && !t.started) {
            t.started = true;
            ++m_fig.gamesStarted;
        }
        if (Director::get().isAnimating()) ++t.framesSinceMove;

        // 25 balls, each a child of the screen with its colour's tag.
        std::set<const Node*> balls;
        for (int i = 1; i <= 25; ++i) {
            const Sprite* ball = s.Ball[i];
            // Balls are numbered from 1 in groups of five per colour: ball 7 gives (7 - 1) / 5 + 1
            // = 2 and must carry tag 200.
            if (ball == nullptr || ball->parent() != &s || ball->tag() != 100 * ((i - 1) / 5 + 1)) {
                return fail(formatString("ball %d is not a ball of the screen", i));
            }
            balls.insert(ball);
        }
        int ballChildren = 0;
        for (const Node* child : s.children()) ballChildren += balls.count(child) != 0 ? 1 : 0;
        // The set reveals two numbers that share one sprite, and the count over the children
        // reveals a ball attached more than once or not at all.
        if (balls.size() != 25 || ballChildren != 25) {
            return fail(
                formatString("%zu balls, %d of them on the screen", balls.size(), ballChildren));
        }

        // Where every ball stands, and how many slides and shifts have been made.
        std::array<int, kPoints> restAt{};
        int inFlightSlides = 0;
        int unknown = 0;
        bool anyMoving = false;
        for (int i = 1; i <= 25; ++i) {
            const Vec2 p = s.Ball[i]->position();
            const bool moving = ballMoving(s.Ball[i]);
            anyMoving = anyMoving || moving;
            int at = -1;
            for (int k = 0; k < kPoints; ++k) {
                // The comparison is exact, so a finished move must put the ball on precisely the
                // recorded point. One that stops slightly off it is reported as resting on no
                // slot.
                if (t.points[k] == p) at = k;
            }
            Vec2& last = t.lastRest[i];
            if (at >= 0 && !(p == last)) {
                // Arrived: one slot sideways in its row, or one level along its column.
                int from = -1;
                for (int k = 0; k < kPoints; ++k) {
                    if (t.points[k] == last) from = k;
                }
                if (!arrivalIsOneStep(s, from, at)) {
                    return fail(formatString("ball %d went from %s to %s in one move", i,
                                             point(last).c_str(), point(p).c_str()));
                }
                // An unchanged y means a slide along the row; otherwise the ball rode a column
                // shift. Only slides enter the move count.
                if (p.y == last.y) {
                    ++t.landedSlides;
                    ++m_fig.slides;
                } else {
                    ++m_fig.shifts;
                }
                last = p;
            }
            if (!moving && at < 0) {
                return fail(
                    formatString("ball %d is at rest at %s, on no slot", i, point(p).c_str()));
            }
            if (moving) {
                if (p == last) {
                    // The ball has a running action but has not left its place, so it may be about
                    // to slide or to shift. It widens the range allowed for Move_Count below.
                    ++unknown;  // it starts from here; its direction shows next frame
                } else if (p.y == last.y) {
                    ++inFlightSlides;
                } else if (p.x != last.x) {
                    return fail(formatString("ball %d moves slantwise from %s to %s", i,
                                             point(last).c_str(), point(p).c_str()));
                }
                continue;
            }
            if (restAt[at] != 0) {
                return fail(formatString("balls %d and %d both stand on %s", restAt[at], i,
                                         point(p).c_str()));
            }
            restAt[at] = i;
        }

        // The move count is the number of slides started.
        const int low = t.landedSlides + inFlightSlides;
        if (s.Move_Count < low || s.Move_Count > low + unknown) {
            return fail(formatString(
                "Move_Count %d after %d slides landed, %d under way and %d just starting",
                s.Move_Count, t.landedSlides, inFlightSlides, unknown));
        }
        if (s.Move_Count != t.lastMoveCount) {
            if (s.Move_Count < t.lastMoveCount) return fail("Move_Count went down");
            t.lastMoveCount = s.Move_Count;
            // Measured from the last change of the count, that is from the start of a slide. The
            // limit for noticing a solve therefore includes the time the slide takes.
            t.framesSinceMove = 0;
        }
        if (s.Move_Label->text() != std::to_string(s.Move_Count)) {
            return fail("the move display shows \"" + s.Move_Label->text() + "\" for " +
                        std::to_string(s.Move_Count));
        }
        if (LOOP_HS == 0 && LEVEL_HSCORE < s.Move_Count) {
            return fail(formatString("best %d below the %d moves of an unsolved installation",
                                     LEVEL_HSCORE, s.Move_Count));
        }

        // The slot flags agree with the balls at rest, the columns with their shift states.
        if (s.Park_Left_Shift < 1 || s.Park_Left_Shift > 3 || s.Park_Right_Shift < 1 ||
            s.Park_Right_Shift > 3) {
            return fail(
                formatString("shift states %d and %d", s.Park_Left_Shift, s.Park_Right_Shift));
        }
        int occupied = 0;
        for (int k = 0; k < kPoints; ++k) {
            const PointKind kind = kindOf(s, k);
            const bool open = kind == PointKind::Board || kind == PointKind::Open;
            if (restAt[k] != 0 && !open) {
                return fail(formatString("ball %d stands on %s, which its column does not face",
                                         restAt[k], point(t.points[k]).c_str()));
            }
            if (restAt[k] != 0 && s.Slot_Empty[k]) {
                return fail(formatString("slot %d is flagged empty under ball %d", k, restAt[k]));
            }
            if (kind == PointKind::Blocked && s.Slot_Empty[k]) {
                return fail(formatString("blocked slot %d is flagged empty", k));
            }
            // A slot is claimed while its ball is still on the way, so a full flag without a ball
            // is wrong only when nothing moves. The total of 25 must hold even during a move.
            if (open && !s.Slot_Empty[k]) {
                ++occupied;
                if (!anyMoving && restAt[k] == 0) {
                    return fail(formatString("slot %d is flagged full with no ball on it", k));
                }
            }
        }
        if (occupied != 25) return fail(formatString("%d open slots flagged full", occupied));
        const Sprite* lines[] = {s.Cut_Line_Left, s.Cut_Line_Right};
        const int states[] = {s.Park_Left_Shift, s.Park_Right_Shift};
        for (int c = 0; c < 2; ++c) {
            // The state picks the line's height and the side its x, 0 or 768. A line that is still
            // moving is not compared.
            const Vec2 want = s.screenPoint(c == 0 ? 0 : 768, s.Row_Y[states[c]]);
            if (!ballMoving(lines[c]) && !(lines[c]->position() == want)) {
                return fail(formatString("cut line %d at %s in state %d", c,
                                         point(lines[c]->position()).c_str(), states[c]));
            }
        }
        switch (s.Touched_Slot) {
            case rules::kCodeNone:
            case rules::kCodeFirstSlot:
            case rules::kCodeLeftLine:
            case rules::kCodeRightLine:
                break;
            default:
                if (s.Touched_Slot < 1 || s.Touched_Slot >= rules::kSlots) {
                    return fail(formatString("Touched_Slot %d", s.Touched_Slot));
                }
        }

        // A solve only on a board whose rows are one colour each, and never missed.
        const bool solved = !anyMoving && boardSolved(s, restAt);
        const int state = s.Game_State;
        if (state != 1 && state != 110 && state != 1000) {
            return fail(formatString("Game_State %d", state));
        }
        if (state != t.lastState) {
            // The state may go from 1 to 110 and from 110 to 1000, one step per frame at most.
            // Going back is an error, because a new game must come with a new screen.
            const bool forward =
                (t.lastState == 1 && state == 110) || (t.lastState == 110 && state == 1000);
            if (!forward) return fail(formatString("Game_State %d after %d", state, t.lastState));
            if (state == 110) t.movesAtSolve = s.Move_Count;
            if (state == 1000) ++m_fig.solves;
            t.lastState = state;
        }
        if (state != 1) {
            if (!solved) return fail("found solved, but a row holds more than one colour");
            if (s.Move_Count != t.movesAtSolve) return fail("a move after the solve");
        } else if (solved && s.Move_Count > 0 && t.framesSinceMove > 14) {
            return fail("a solved board went unnoticed");
        }
        if (state == 1000) {
            if (s.Result_Bg == nullptr || s.Result_Menu == nullptr ||
                s.Result_Home_Item == nullptr || s.Result_Play_Item == nullptr) {
                return fail("the result panel is incomplete");
            }
            // By the time the panel is up the solve must be recorded, with a best value no higher
            // than the moves of this game.
            if (LOOP_HS != 1 || LEVEL_HSCORE > s.Move_Count) {
                return fail(formatString("after a solve in %d moves: LOOP_HS %d, best %d",
                                         s.Move_Count, LOOP_HS, LEVEL_HSCORE));
            }
        }
    }

    /// True when the two point indices are neighbours in a row or a parking column.
    static bool arrivalIsOneStep(const Play_Screen& /*s*/, int from, int to) {
        // An index of -1 means the ball's last place was no known point, so the step can't be
        // valid.
        if (from < 0 || to < 0) return false;
        if (from < rules::kSlots && to < rules::kSlots && rules::rowOf(from) == rules::rowOf(to) &&
            std::abs(rules::positionOf(from) - rules::positionOf(to)) == 1) {
            return true;
        }
        // Along a column the levels must differ by one, 2 to 3 for example. The test for None is
        // needed because two plain board slots would otherwise have equal columns.
        const rules::ParkPlace a = rules::parkPlace(from);
        const rules::ParkPlace b = rules::parkPlace(to);
        return a.column != rules::ParkColumn::None && a.column == b.column &&
               std::abs(a.level - b.level) == 1;
    }

    // Looks at positions 1 to 5 of each row, so a ball in a parking slot leaves a gap and the
    // board is not solved. The first ball sets the row's tag, 0 meaning none yet, and the others
    // must match it.
    static bool boardSolved(const Play_Screen& s, const std::array<int, kPoints>& restAt) {
        for (int r = 1; r <= 5; ++r) {
            int tag = 0;
            for (int p = 1; p <= 5; ++p) {
                const int ball = restAt[rules::slotIndex(r, p)];
                if (ball == 0) return false;
                const int ballTag = s.Ball[ball]->tag();
                if (tag != 0 && ballTag != tag) return false;
                tag = ballTag;
            }
        }
        return true;
    }

    MonkeyOptions m_o;
    std::unique_ptr<rs::game::keys::Keyboard> m_keys;
    // Every choice comes from this one stream, in the checks too, so an added or removed draw
    // changes all that follows for the same seed.
    Rng m_rng;
    MonkeyFigures m_fig;
    std::string m_failure;
    std::int64_t m_frame = 0;

    std::unique_ptr<Harness> m_harness;
    // The settings store as the last process left it, flushed values only.
    std::map<std::string, int> m_carried;
    Size m_surface;
    std::int64_t m_processLeft = 0;
    std::size_t m_logSeen = 0;
    // Not reset between processes, as it is compared with the solve figure for the whole run.
    std::int64_t m_adCalls = 0;

    bool m_background = false;
    int m_backgroundLeft = 0;
    int m_idleLeft = 0;
    double m_restless = 1.0;
    // Ordered by frame and holding several events per frame, so the next one due is at the front.
    std::multimap<std::int64_t, TouchEvent> m_pending;
    std::map<int, int> m_reserved;  // touch id: events still to come
    std::map<int, Vec2> m_down;     // fingers down and where
    bool m_wasTransition = false;

    // The keys are addresses of screens the game owns and serve for identification only.
    std::map<const Play_Screen*, PlayTrack> m_plays;
    std::map<const HelloWorld*, MenuTrack> m_menus;
    std::deque<std::string> m_recent;
};

}  // namespace

MonkeyResult runMonkey(const MonkeyOptions& options) {
    Monkey monkey(options);
    return monkey.run();
}

// The values follow the order of the placeholders, and each is cast to match its own, because a
// 64-bit integer need not be a long long on every platform. Memory is shown in units of 2^20
// bytes: 3145728 bytes print as 3.0 MiB.
std::string describe(const MonkeyFigures& f) {
    const auto mib = [](std::int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
    return formatString(
        "frames %lld (%lld animated) in %lld processes\n"
        "menus %lld, introductions shown %lld / closed %lld, transitions %lld\n"
        "puzzle screens %lld (%lld started), slides %lld, shifts %lld, nearly solved boards "
        "%lld, result panels %lld\n"
        "touch events %lld (up to %lld fingers down), keys %lld, backgrounds %lld, scaleView "
        "calls %lld\n"
        "keyboard play: %lld presses, %lld slides and %lld shifts made by them\n"
        "resident %.1f MiB after warm-up, %.1f MiB at the end; heap in use %.2f / %.2f MiB",
        static_cast<long long>(f.frames), static_cast<long long>(f.animated),
        static_cast<long long>(f.processes), static_cast<long long>(f.menus),
        static_cast<long long>(f.introsShown), static_cast<long long>(f.introsClosed),
        static_cast<long long>(f.transitions), static_cast<long long>(f.games),
        static_cast<long long>(f.gamesStarted), static_cast<long long>(f.slides),
        static_cast<long long>(f.shifts), static_cast<long long>(f.arranged),
        static_cast<long long>(f.solves), static_cast<long long>(f.touchEvents),
        static_cast<long long>(f.maxFingersDown), static_cast<long long>(f.keys),
        static_cast<long long>(f.backgrounds), static_cast<long long>(f.scaleViews),
        static_cast<long long>(f.presses), static_cast<long long>(f.keySlides),
        static_cast<long long>(f.keyShifts), mib(f.residentAfterWarmUp), mib(f.residentAtEnd),
        mib(f.heapAfterWarmUp), mib(f.heapAtEnd));
}

}  // namespace rs::reliability
