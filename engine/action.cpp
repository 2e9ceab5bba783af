/*
 * Changes node properties over time, driven by the `dt` passed to ActionManager::update(). The
 * manager steps each live action whose node is running; IntervalAction turns the elapsed seconds
 * into progress from 0 to 1 and passes it to update(), where the concrete action sets the node.
 * Sequence and Eased drive their children through start() and update() alone, while RepeatForever
 * steps its child and so uses the child's own clock. start() must come before any progress, since
 * it stores the target and the start values. Stopping an action during an update only marks its
 * entry, which is erased after the loop.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/scheduler.h"

namespace rs {

namespace {

// The end of a run (t exactly 1) lands on the target itself; eased progress may pass 1 on the
// way (an overshoot) and is interpolated like any other value.
float lerp(float from, float to, float t) {
    // In float arithmetic the formula alone can miss the target: from 1e8 to 1 the difference
    // rounds to -1e8 and the result is 0.
    return t == 1.0f ? to : from + (to - from) * t;
}

}  // namespace

// --- Action / IntervalAction ---------------------------------------------------------------------

void Action::start(Node* target) {
    m_target = target;
}

// A negative duration counts as zero, so the action completes in its first step.
IntervalAction::IntervalAction(float duration) : m_duration(duration < 0.0f ? 0.0f : duration) {}

void IntervalAction::start(Node* target) {
    Action::start(target);
    m_elapsed = 0.0;
    m_done = false;
}

// Returns the part of `dt` the action did not use. With a duration of 0.5 and 0.4 already elapsed,
// a step of 0.25 applies progress 1 and returns about 0.15. The clock is a double so that many
// small steps add up with little error.
float IntervalAction::step(float dt) {
    if (m_done) return dt;
    m_elapsed += static_cast<double>(dt);
    if (m_duration <= 0.0f) {
        // Set before update(), here and below: if the effect calls start() on this action again,
        // the reset flag must not be overwritten afterwards. This branch also keeps a zero
        // duration away from the division at the end.
        m_done = true;
        update(1.0f);
        return dt;
    }
    const double end = static_cast<double>(m_duration);
    if (m_elapsed + kTimeTolerance >= end) {
        m_done = true;
        update(1.0f);
        // Rounding noise past the end is not handed on: the next action would start a hair in
        // and leave its start value.
        const double left = m_elapsed - end;
        return left < kTimeTolerance ? 0.0f : static_cast<float>(left);
    }
    update(static_cast<float>(m_elapsed / end));
    return 0.0f;
}

// --- easing --------------------------------------------------------------------------------------

float easeLinear(float t) {
    return t;
}

float easeBackInOut(float t) {
    constexpr float kOvershoot = 1.70158f * 1.525f;
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float u = t * 2.0f;
    if (u < 1.0f) return (u * u * ((kOvershoot + 1.0f) * u - kOvershoot)) / 2.0f;
    u -= 2.0f;
    return (u * u * ((kOvershoot + 1.0f) * u + kOvershoot)) / 2.0f + 1.0f;
}

// --- the actions ---------------------------------------------------------------------------------

namespace {

// The start position is read in start(), not when the action is built, so a move inside a sequence
// sets out from where the earlier children left the node.
class MoveTo : public IntervalAction {
public:
    MoveTo(float seconds, Vec2 to) : IntervalAction(seconds), m_to(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_from = target->position();
    }
    void update(float t) override {
        m_target->setPosition(lerp(m_from.x, m_to.x, t), lerp(m_from.y, m_to.y, t));
    }

private:
    Vec2 m_from;
    Vec2 m_to;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(float seconds, float sx, float sy) : IntervalAction(seconds), m_toX(sx), m_toY(sy) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_fromX = target->scaleX();
        m_fromY = target->scaleY();
    }
    void update(float t) override {
        m_target->setScale(lerp(m_fromX, m_toX, t), lerp(m_fromY, m_toY, t));
    }

private:
    float m_fromX = 1.0f, m_fromY = 1.0f;
    float m_toX, m_toY;
};

class RotateTo : public IntervalAction {
public:
    RotateTo(float seconds, float degrees) : IntervalAction(seconds), m_to(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_from = target->rotation();
        // fmod keeps the sign and stays within 360 either way, so one correction is enough to
        // reach [-180, 180]. From 350 to 10 the difference is -340, which becomes +20.
        float diff = std::fmod(m_to - m_from, 360.0f);
        if (diff > 180.0f) diff -= 360.0f;
        if (diff < -180.0f) diff += 360.0f;
        m_diff = diff;
    }
    // The way from 350 to 10 passes through 370, so the end sets the requested angle itself
    // instead of start plus difference.
    void update(float t) override { m_target->setRotation(t == 1.0f ? m_to : m_from + m_diff * t); }

private:
    float m_from = 0.0f;
    float m_diff = 0.0f;
    float m_to;
};

// Unlike RotateTo this keeps the full angle: 720 makes two whole turns. Each start() reads the
// rotation anew, so repeated rounds carry on from the last one.
class RotateBy : public IntervalAction {
public:
    RotateBy(float seconds, float degrees) : IntervalAction(seconds), m_by(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_from = target->rotation();
    }
    void update(float t) override { m_target->setRotation(lerp(m_from, m_from + m_by, t)); }

private:
    float m_from = 0.0f;
    float m_by;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(float seconds, std::uint8_t to) : IntervalAction(seconds), m_to(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_from = target->opacity();
    }
    void update(float t) override {
        const float value = lerp(static_cast<float>(m_from), static_cast<float>(m_to), t);
        // Eased progress can push the value outside a byte; without the clamp, 280 would wrap to
        // 24.
        m_target->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
    }

private:
    std::uint8_t m_from = 255;
    std::uint8_t m_to;
};

// Has no effect on the node; it just takes up time, which holds back the later children of a
// sequence.
class Delay : public IntervalAction {
public:
    explicit Delay(float seconds) : IntervalAction(seconds) {}
    void update(float /*t*/) override {}
};

class Call : public IntervalAction {
public:
    explicit Call(std::function<void()> fn) : IntervalAction(0.0f), m_fn(std::move(fn)) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_called = false;
    }
    void update(float t) override {
        // One call per run, however often progress 1 is applied. The flag is set before the call
        // so that `fn` cannot trigger itself again through this action, and start() clears it for
        // the next round.
        if (t < 1.0f || m_called) return;
        m_called = true;
        if (m_fn) m_fn();
    }

private:
    std::function<void()> m_fn;
    bool m_called = false;
};

float totalDuration(const std::vector<std::unique_ptr<IntervalAction>>& actions) {
    double total = 0.0;
    for (const auto& a : actions) total += static_cast<double>(a->duration());
    return static_cast<float>(total);
}

/// Children start one after another; each one's start values are taken when it is reached.
class Sequence : public IntervalAction {
public:
    explicit Sequence(std::vector<std::unique_ptr<IntervalAction>> actions)
        : IntervalAction(totalDuration(actions)), m_actions(std::move(actions)) {
        m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), nullptr), m_actions.end());
        // m_ends[i] is when child i is over, in seconds from the start of the sequence: durations
        // 0.5, 0 and 1 give 0.5, 0.5 and 1.5.
        double end = 0.0;
        for (const auto& a : m_actions) {
            end += static_cast<double>(a->duration());
            m_ends.push_back(end);
        }
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        m_current = 0;
        m_currentStarted = false;
    }
    // Finishes every child whose end has been reached, then applies partial progress to the next
    // one. With durations 0.5, 0 and 1, t = 0.5 means 0.75 seconds: the first two children get
    // progress 1 in this one call and the third gets 0.25. m_current only moves forward within a
    // run, so finished children are not revisited when an easing curve takes t back.
    void update(float t) override {
        const bool finish = t >= 1.0f;
        const double time = static_cast<double>(t) * static_cast<double>(duration());
        while (m_current < m_actions.size()) {
            IntervalAction& a = *m_actions[m_current];
            if (!m_currentStarted) {
                // Started only now, after the previous child's final update, so that it captures
                // the values that child left.
                a.start(m_target);
                m_currentStarted = true;
            }
            const double end = m_ends[m_current];
            // The total is rounded to float while the ends are doubles, so at t = 1 the computed
            // time may fall short of the last end; `finish` completes the remaining children
            // regardless.
            if (finish || time + kTimeTolerance >= end) {
                a.update(1.0f);
                ++m_current;
                m_currentStarted = false;
                continue;
            }
            const double begin = end - static_cast<double>(a.duration());
            // Within the tolerance of its start the child sits exactly on its start values.
            const double into = time - begin < kTimeTolerance ? 0.0 : time - begin;
            const double local = std::clamp(into / static_cast<double>(a.duration()), 0.0, 1.0);
            a.update(static_cast<float>(local));
            break;
        }
    }

private:
    std::vector<std::unique_ptr<IntervalAction>> m_actions;
    std::vector<double> m_ends;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

class Eased : public IntervalAction {
public:
    // The base class is initialised first, so the duration is read before `inner` is moved from.
    Eased(std::unique_ptr<IntervalAction> inner, Ease ease)
        : IntervalAction(inner->duration()), m_inner(std::move(inner)), m_ease(ease) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        m_inner->start(target);
    }
    // The end is passed on as exactly 1 whatever the curve returns there, so the inner action
    // lands on its target. A null curve means linear progress.
    void update(float t) override { m_inner->update(t >= 1.0f ? 1.0f : (m_ease ? m_ease(t) : t)); }

private:
    std::unique_ptr<IntervalAction> m_inner;
    Ease m_ease;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(std::unique_ptr<IntervalAction> inner) : m_inner(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        m_inner->start(target);
    }
    // With a round of 0.5 seconds, a step of 1.25 finishes one round with 0.75 left, a second with
    // 0.25 left, and puts the third halfway. At most 64 restarts happen in one step and time
    // beyond them is dropped; a child left finished returns the next `dt` whole and is restarted
    // then.
    float step(float dt) override {
        float left = m_inner->step(dt);
        // Hand the time past a round's end to the next round; a round of zero length runs once
        // a frame.
        for (int rounds = 0; m_inner->isDone() && rounds < 64; ++rounds) {
            m_inner->start(m_target);
            // Checked after the restart, so the child is ready for the next frame even when no
            // time is left over.
            if (left <= 0.0f || m_inner->duration() <= 0.0f) break;
            left = m_inner->step(left);
        }
        return 0.0f;
    }
    bool isDone() const override { return false; }
    float duration() const override { return -1.0f; }

private:
    std::unique_ptr<IntervalAction> m_inner;
};

}  // namespace

std::unique_ptr<IntervalAction> moveTo(float seconds, Vec2 to) {
    return std::make_unique<MoveTo>(seconds, to);
}

std::unique_ptr<IntervalAction> scaleTo(float seconds, float sx, float sy) {
    return std::make_unique<ScaleTo>(seconds, sx, sy);
}

std::unique_ptr<IntervalAction> rotateTo(float seconds, float degrees) {
    return std::make_unique<RotateTo>(seconds, degrees);
}

std::unique_ptr<IntervalAction> rotateBy(float seconds, float degrees) {
    return std::make_unique<RotateBy>(seconds, degrees);
}

std::unique_ptr<IntervalAction> fadeIn(float seconds) {
    return fadeTo(seconds, 255);
}

std::unique_ptr<IntervalAction> fadeOut(float seconds) {
    return fadeTo(seconds, 0);
}

std::unique_ptr<IntervalAction> fadeTo(float seconds, std::uint8_t opacity) {
    return std::make_unique<FadeTo>(seconds, opacity);
}

std::unique_ptr<IntervalAction> delay(float seconds) {
    return std::make_unique<Delay>(seconds);
}

std::unique_ptr<IntervalAction> call(std::function<void()> fn) {
    return std::make_unique<Call>(std::move(fn));
}

std::unique_ptr<IntervalAction> sequence(std::vector<std::unique_ptr<IntervalAction>> actions) {
    return std::make_unique<Sequence>(std::move(actions));
}

std::unique_ptr<IntervalAction> sequence(std::unique_ptr<IntervalAction> first,
                                         std::unique_ptr<IntervalAction> second) {
    // Filled by push_back because an initializer list would have to copy the unique_ptrs.
    std::vector<std::unique_ptr<IntervalAction>> actions;
    actions.push_back(std::move(first));
    actions.push_back(std::move(second));
    return sequence(std::move(actions));
}

std::unique_ptr<IntervalAction> eased(std::unique_ptr<IntervalAction> inner, Ease ease) {
    // A null inner action gives a null result, which ActionManager::add() turns down in its turn.
    if (!inner) return nullptr;
    return std::make_unique<Eased>(std::move(inner), ease);
}

std::unique_ptr<Action> repeatForever(std::unique_ptr<IntervalAction> inner) {
    if (!inner) return nullptr;
    return std::make_unique<RepeatForever>(std::move(inner));
}

// --- ActionManager -------------------------------------------------------------------------------

Action* ActionManager::add(Node* target, std::unique_ptr<Action> action) {
    if (target == nullptr || !action) return nullptr;
    Action* raw = action.get();
    // Start values are captured here, at the time of adding, not at the first update. The returned
    // pointer does not own the action: it is valid until the manager drops the entry.
    action->start(target);
    m_entries.push_back(Entry{target, std::move(action), true});
    return raw;
}

// Entries are only marked while update() runs: erasing them there would shift the indices of its
// loop and could destroy the action that is being stepped. Lookups and counts skip marked entries,
// so the removal shows at once.
void ActionManager::removeAll(Node* target) {
    for (Entry& e : m_entries) {
        if (e.target == target) e.alive = false;
    }
    if (!m_updating) {
        std::erase_if(m_entries, [](const Entry& e) { return !e.alive; });
    }
}

// Actions that were never given a tag have -1, so passing -1 stops all of the node's untagged
// ones.
void ActionManager::removeByTag(Node* target, int tag) {
    for (Entry& e : m_entries) {
        if (e.target == target && e.alive && e.action->tag() == tag) e.alive = false;
    }
    if (!m_updating) {
        std::erase_if(m_entries, [](const Entry& e) { return !e.alive; });
    }
}

// When several live actions share the tag, the one added first is returned.
Action* ActionManager::byTag(const Node* target, int tag) const {
    for (const Entry& e : m_entries) {
        if (e.alive && e.target == target && e.action->tag() == tag) return e.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::countFor(const Node* target) const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [target](const Entry& e) { return e.alive && e.target == target; }));
}

void ActionManager::update(float dt) {
    if (m_updating) return;  // an action's callback cannot advance time again
    m_updating = true;
    // Actions added from inside start next frame.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The alive test comes first, so the target of an entry already stopped is not touched.
        if (!m_entries[i].alive || !m_entries[i].target->isRunning()) continue;
        // The entry may move (the vector grows) or be stopped while it steps; the action itself
        // stays alive until the compaction below.
        Action* action = m_entries[i].action.get();
        // The leftover time is dropped here; it is of use only to an enclosing action such as
        // RepeatForever.
        action->step(dt);
        if (m_entries[i].alive && action->isDone()) m_entries[i].alive = false;
    }
    m_updating = false;
    std::erase_if(m_entries, [](const Entry& e) { return !e.alive; });
}

// During an update this marks the entries present now; an action added later in the same callback
// survives.
void ActionManager::clear() {
    if (m_updating) {
        for (Entry& e : m_entries) e.alive = false;
    } else {
        m_entries.clear();
    }
}

// Leaves out entries that are stopped but not yet erased.
std::size_t ActionManager::size() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.alive; }));
}

}  // namespace rs
