#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace rs {

class Node;

/// Something that changes a node over time. Time comes only from step(); nothing reads a clock.
class Action {
public:
    virtual ~Action() = default;
    /// Captures the start values from `target` and resets the clock.
    virtual void start(Node* target);
    /// Advances by `dt` seconds. Returns the time left over past the action's end (0 while it
    /// still runs), so a sequence can hand it to the next action.
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    /// Duration in seconds; negative for an action that never ends.
    virtual float duration() const = 0;

    Node* target() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

protected:
    Node* m_target = nullptr;

private:
    int m_tag = -1;
};

/// An action with a duration whose effect is a function of progress t in [0, 1].
class IntervalAction : public Action {
public:
    explicit IntervalAction(float duration);
    void start(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return m_done; }
    float duration() const override { return m_duration; }
    /// Applies progress `t` (0 = start, 1 = end). The last call of a run is always with t = 1.
    virtual void update(float t) = 0;

private:
    float m_duration;
    double m_elapsed = 0.0;
    bool m_done = false;
};

/// An easing curve on [0, 1] with ease(0) = 0 and ease(1) = 1.
using Ease = float (*)(float);
float easeLinear(float t);
/// Pulls back a little at the start and overshoots a little before it settles.
float easeBackInOut(float t);

std::unique_ptr<IntervalAction> moveTo(float seconds, Vec2 to);
std::unique_ptr<IntervalAction> scaleTo(float seconds, float sx, float sy);
/// Turns the shortest way to `degrees` (clockwise positive).
std::unique_ptr<IntervalAction> rotateTo(float seconds, float degrees);
std::unique_ptr<IntervalAction> rotateBy(float seconds, float degrees);
std::unique_ptr<IntervalAction> fadeIn(float seconds);
std::unique_ptr<IntervalAction> fadeOut(float seconds);
std::unique_ptr<IntervalAction> fadeTo(float seconds, std::uint8_t opacity);
std::unique_ptr<IntervalAction> delay(float seconds);
/// Calls `fn` once when reached (zero duration).
std::unique_ptr<IntervalAction> call(std::function<void()> fn);
/// Runs the actions one after another.
std::unique_ptr<IntervalAction> sequence(std::vector<std::unique_ptr<IntervalAction>> actions);
std::unique_ptr<IntervalAction> sequence(std::unique_ptr<IntervalAction> first,
                                         std::unique_ptr<IntervalAction> second);
/// Wraps `inner` so that its progress follows `ease`.
std::unique_ptr<IntervalAction> eased(std::unique_ptr<IntervalAction> inner, Ease ease);
/// Repeats `inner` without end, restarting it from the node's values at each round.
std::unique_ptr<Action> repeatForever(std::unique_ptr<IntervalAction> inner);

/// Runs every node's actions; a node's actions advance only while it is running.
class ActionManager {
public:
    Action* add(Node* target, std::unique_ptr<Action> action);
    void removeAll(Node* target);
    void removeByTag(Node* target, int tag);
    Action* byTag(const Node* target, int tag) const;
    std::size_t countFor(const Node* target) const;
    /// Advances every running action; finished ones are dropped. Actions may be added or
    /// stopped from inside (by the node callbacks they cause).
    void update(float dt);
    void clear();
    std::size_t size() const;

private:
    struct Entry {
        Node* target;
        std::unique_ptr<Action> action;
        bool alive;
    };
    std::vector<Entry> m_entries;
    bool m_updating = false;
};

}  // namespace rs
