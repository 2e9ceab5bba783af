#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rs {

/// How far a sum of frame times may fall short of a time and still reach it: frames of exactly
/// 1/60 s must reach 0.1 s, 0.2 s and 1.0 s on the expected frame although their float sum
/// falls a hair short or long.
inline constexpr double kTimeTolerance = 1e-4;

class Node;

/// Per-frame updates and timers of nodes. Time comes only from update(dt). A node's entries
/// advance only while the node is running; a timer made before its node runs counts from then.
class Scheduler {
public:
    using TimerFn = std::function<void(float)>;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    /// Repeating timer: fires every `interval` seconds; the remainder carries over so it does not
    /// drift. `repeat` false = one shot. Scheduling an existing (target, key) re-arms it.
    void schedule(Node* target, const std::string& key, TimerFn fn, float interval, bool repeat);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAll(Node* target);

    /// One frame: per-frame updates in the order they were scheduled, then timers in the order
    /// they were scheduled. Entries added during the frame start next frame.
    void update(float dt);
    void clear();

private:
    struct Timer {
        Node* target;
        std::string key;
        TimerFn fn;
        float interval;
        bool repeat;
        double elapsed;
        bool alive;
        std::uint64_t generation;
    };
    struct UpdateEntry {
        Node* target;
        bool alive;
    };
    void compact();
    std::vector<UpdateEntry> m_updates;
    std::vector<Timer> m_timers;
    std::uint64_t m_generation = 0;
    int m_depth = 0;
};

}  // namespace rs
