#include "desktop/hint.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "game/keys/keyboard.h"
#include "game/puzzle/play_screen.h"

namespace rs::desktop {
namespace {

using game::solver::Move;
using game::solver::Position;
using game::solver::Solution;

constexpr const char* kTag = "hint";
// A new hint replaces the pulse and the arrow of one still showing.
constexpr int kPulseTag = kHintPulseTag;
constexpr int kArrowTag = kHintArrowTag;
constexpr float kPulseSeconds = 0.15f;
/// The arrow nudges the way to go, twice, then fades.
constexpr float kNudgeSeconds = 0.25f;
constexpr float kArrowFadeSeconds = 0.4f;

// A ball grows and shrinks twice; its position stays, so it is still found on its slot.
void pulseBall(rs::Node& ball, float scaleX, float scaleY) {
    ball.stopActionsByTag(kPulseTag);
    ball.setScale(scaleX, scaleY);
    std::vector<std::unique_ptr<rs::IntervalAction>> steps;
    for (int n = 0; n < 2; ++n) {
        steps.push_back(rs::scaleTo(kPulseSeconds, scaleX * 1.35f, scaleY * 1.35f));
        steps.push_back(rs::scaleTo(kPulseSeconds, scaleX, scaleY));
    }
    auto pulse = rs::sequence(std::move(steps));
    pulse->setTag(kPulseTag);
    ball.runAction(std::move(pulse));
}

// A cut line is a touch area: it blinks rather than grows, so its box stays as it is.
void pulseLine(rs::Node& line) {
    line.stopActionsByTag(kPulseTag);
    line.setOpacity(255);
    std::vector<std::unique_ptr<rs::IntervalAction>> steps;
    for (int n = 0; n < 2; ++n) {
        steps.push_back(rs::fadeTo(kPulseSeconds, 40));
        steps.push_back(rs::fadeTo(kPulseSeconds, 255));
    }
    auto pulse = rs::sequence(std::move(steps));
    pulse->setTag(kPulseTag);
    line.runAction(std::move(pulse));
}

// A bar of the arrow: `length` along the arrow's x axis from `from`, `thickness` across.
void addBar(rs::Node& arrow, Color4 colour, Vec2 from, float length, float thickness,
            float degrees) {
    auto bar = std::make_unique<rs::ColorLayer>(colour, Size{length, thickness});
    bar->setAnchorPoint({0.0f, 0.5f});
    bar->setPosition(from);
    bar->setRotation(degrees);
    rs::ColorLayer* raw = arrow.addChild(std::move(bar));
    // Opacity does not pass from parent to child: every bar fades on its own.
    std::vector<std::unique_ptr<rs::IntervalAction>> steps;
    steps.push_back(rs::delay(4 * kNudgeSeconds));
    steps.push_back(rs::fadeOut(kArrowFadeSeconds));
    raw->runAction(rs::sequence(std::move(steps)));
}

// An arrow pointing along its own +x, its tip at (length / 2, 0): a shaft and a two-stroke head,
// light over a dark outline so it reads on every ball colour and on the board.
void drawArrow(rs::Node& arrow, float length) {
    const float thick = length * 0.2f;
    const float head = length * 0.45f;
    const Vec2 tip{length / 2, 0};
    for (int layer = 0; layer < 2; ++layer) {
        const float grow = layer == 0 ? thick * 0.5f : 0.0f;
        const Color4 colour = layer == 0 ? Color4{40, 24, 8, 200} : Color4{255, 246, 170, 255};
        addBar(arrow, colour, Vec2{-length / 2 - grow / 2, 0}, length + grow, thick + grow, 0);
        for (const float turn : {150.0f, -150.0f}) {
            const float t = turn * std::numbers::pi_v<float> / 180.0f;
            // The stroke starts a little inside the tip so the corner is filled.
            const float back = -(thick + grow) / 2;
            const Vec2 start{tip.x + std::cos(t) * back, tip.y - std::sin(t) * back};
            addBar(arrow, colour, start, head + grow, thick + grow, turn);
        }
    }
}

// The arrow beside the pulse: it stands between the slot to touch and where the ball (or the
// column) goes, and nudges that way.
void showArrow(Play_Screen& screen, const Move& move) {
    if (rs::Node* old = screen.childByTag(kArrowTag)) old->removeFromParent();
    const float spacing = std::fabs(screen.slotPoint(game::rules::slotIndex(1, 2)).x -
                                    screen.slotPoint(game::rules::slotIndex(1, 1)).x);
    const int slot = game::rules::slotForCode(move.code());
    if (slot < 0 || !(spacing > 0)) return;
    const Vec2 at = screen.slotPoint(slot);
    Vec2 way{1, 0};
    float degrees = 0;  // clockwise
    if (move.kind == Move::Kind::Slide) {
        way = Vec2{static_cast<float>(move.direction), 0};
        degrees = move.direction < 0 ? 180.0f : 0.0f;
    } else if (move.shift == game::rules::Shift::Up) {
        way = Vec2{0, 1};
        degrees = -90.0f;
    } else {
        way = Vec2{0, -1};
        degrees = 90.0f;
    }
    auto arrow = std::make_unique<rs::Node>();
    arrow->setTag(kArrowTag);
    arrow->setRotation(degrees);
    const Vec2 start = at + way * (spacing * 0.55f);
    arrow->setPosition(start);
    drawArrow(*arrow, spacing * 0.75f);
    rs::Node* shown = screen.addChild(std::move(arrow), 20);
    std::vector<std::unique_ptr<rs::IntervalAction>> steps;
    for (int n = 0; n < 2; ++n) {
        steps.push_back(rs::moveTo(kNudgeSeconds, start + way * (spacing * 0.2f)));
        steps.push_back(rs::moveTo(kNudgeSeconds, start));
    }
    steps.push_back(rs::delay(kArrowFadeSeconds));
    // Removal is deferred by the engine, so the arrow may end itself from its own action.
    steps.push_back(rs::call([shown] { shown->removeFromParent(); }));
    shown->runAction(rs::sequence(std::move(steps)));
    // A hint belongs to the game in play: it goes in the frame the last ball comes to rest on
    // a solved board, or a fade starts (this runs after the moves' actions, before drawing).
    Play_Screen* on = &screen;
    shown->schedule(
        "watch",
        [on](float) {
            const std::optional<Position> now = Position::fromScreen(*on);
            if (playedScreen() != on || (now && now->solved())) clearHint(*on);
        },
        0.0f);
}

}  // namespace

void clearHint(Play_Screen& screen) {
    if (rs::Node* arrow = screen.childByTag(kArrowTag)) arrow->removeFromParent();
    for (int i = 1; i <= 25; ++i) {
        rs::Sprite* ball = screen.Ball[i];
        if (ball == nullptr || ball->actionByTag(kPulseTag) == nullptr) continue;
        ball->stopActionsByTag(kPulseTag);
        ball->setScale(screen.Scale_X, screen.Scale_Y);
    }
    for (rs::Sprite* line : {screen.Cut_Line_Left, screen.Cut_Line_Right}) {
        if (line == nullptr || line->actionByTag(kPulseTag) == nullptr) continue;
        line->stopActionsByTag(kPulseTag);
        line->setOpacity(255);
    }
}

Play_Screen* playedScreen() {
    rs::Director& d = rs::Director::get();
    rs::Scene* scene = d.runningScene();
    if (scene == nullptr || d.inputBlocked() || scene->childCount() == 0) return nullptr;
    auto* screen = dynamic_cast<Play_Screen*>(scene->children().front());
    if (screen == nullptr || screen->Game_State != 1 || screen->Game_Started != 1) return nullptr;
    return screen;
}

void showMove(Play_Screen& screen, const Move& move) {
    RS_LOGI(kTag, "next move: %s", move.text().c_str());
    showArrow(screen, move);
    std::string what;
    if (move.kind == Move::Kind::Slide) {
        what = move.direction < 0 ? "slide left from" : "slide right from";
    } else {
        what = move.shift == game::rules::Shift::Up ? "shift up from" : "shift down from";
    }
    game::keys::Keyboard::followHint(screen, game::rules::slotForCode(move.code()), what);
    if (move.kind == Move::Kind::Shift) {
        rs::Sprite* line = move.column == game::rules::ParkColumn::Left ? screen.Cut_Line_Left
                                                                        : screen.Cut_Line_Right;
        if (line != nullptr) pulseLine(*line);
        return;
    }
    const rs::Vec2 at = screen.slotPoint(game::rules::slotIndex(move.row, move.position));
    for (int i = 1; i <= 25; ++i) {
        rs::Sprite* ball = screen.Ball[i];
        if (ball != nullptr && ball->position() == at) {
            pulseBall(*ball, screen.Scale_X, screen.Scale_Y);
        }
    }
}

std::optional<Move> showHint() {
    Play_Screen* screen = playedScreen();
    if (screen == nullptr) return std::nullopt;
    const std::optional<Move> move = game::solver::nextMove(*screen);
    if (!move) return std::nullopt;
    showMove(*screen, *move);
    return move;
}

std::string hintLine() {
    const std::optional<Move> move = showHint();
    return move ? move->text() : "none";
}

// --- the worker
// ------------------------------------------------------------------------------------

HintWorker::HintWorker(SolveFn solve)
    : m_solve(solve ? std::move(solve)
                    : SolveFn([](const Position& p, const std::atomic<bool>& cancel) {
                          game::solver::SolveOptions options;
                          options.cancel = &cancel;
                          return game::solver::solve(p, options);
                      })),
      m_thread([this] { run(); }) {}

HintWorker::~HintWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // Quitting waits only for the solve to see this, not for it to finish.
    m_cancel.store(true);
    m_cancel.notify_all();
    m_wake.notify_all();
    m_thread.join();
}

void HintWorker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_job.has_value(); });
        if (m_stop) return;
        const Position job = *m_job;
        m_job.reset();
        m_working = true;
        lock.unlock();
        Solution solution = m_solve(job, m_cancel);
        lock.lock();
        m_answer = std::move(solution);
        m_working = false;
        m_idle.notify_all();
    }
}

void HintWorker::waitForWorker() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_working && !m_job.has_value(); });
}

std::optional<Move> HintWorker::planned(const Position& now) const {
    const game::solver::PositionKey key = now.key();
    for (std::size_t i = 0; i < m_planMoves.size(); ++i) {
        if (m_planKeys[i] == key) return m_planMoves[i];
    }
    return std::nullopt;
}

void HintWorker::keep(const Position& from, const Solution& solution) {
    m_planKeys.clear();
    m_planMoves.clear();
    Position p = from;
    for (const Move& move : solution.moves) {
        m_planKeys.push_back(p.key());
        m_planMoves.push_back(move);
        if (!game::solver::apply(p, move)) break;  // the rest would not play on the screen
    }
}

HintWorker::Asked HintWorker::ask() {
    if (m_asked) return Asked::Busy;
    Play_Screen* screen = playedScreen();
    const std::optional<Position> now =
        screen != nullptr ? Position::fromScreen(*screen) : std::nullopt;
    if (!now) return Asked::NoGame;
    if (now->solved()) return Asked::Solved;
    if (const std::optional<Move> move = planned(*now)) {
        showMove(*screen, *move);
        return Asked::Shown;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = *now;
    }
    m_wake.notify_one();
    m_asked = true;
    m_askedFrom = *now;
    ++m_solves;
    RS_LOGD(kTag, "solving on the worker");
    return Asked::Started;
}

std::optional<Move> HintWorker::poll() {
    if (!m_asked) return std::nullopt;
    std::optional<Solution> answer;
    {
        // Held only to move the answer out: the worker never holds it while it solves.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_answer) return std::nullopt;
        answer = std::move(m_answer);
        m_answer.reset();
    }
    m_asked = false;
    if (!answer->found || answer->moves.empty()) {
        RS_LOGI(kTag, "no solution found");
        return std::nullopt;
    }
    keep(m_askedFrom, *answer);
    // The screen asked about may be gone (a scene change) or moved on: the answer is shown only
    // where it still holds.
    Play_Screen* screen = playedScreen();
    const std::optional<Position> now =
        screen != nullptr ? Position::fromScreen(*screen) : std::nullopt;
    if (!now) {
        RS_LOGD(kTag, "the game asked about is not being played now: hint dropped");
        return std::nullopt;
    }
    const std::optional<Move> move = planned(*now);
    if (!move) {
        RS_LOGD(kTag, "the board moved on while solving: hint dropped");
        return std::nullopt;
    }
    showMove(*screen, *move);
    return move;
}

}  // namespace rs::desktop
