#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace rs {

namespace {

// A timer due many times in one long frame fires at most this often in it.
constexpr int kMaxFiresPerFrame = 1000;

}  // namespace

void Scheduler::scheduleUpdate(Node* target) {
    if (target == nullptr) return;
    for (const UpdateEntry& e : m_updates) {
        if (e.alive && e.target == target) return;
    }
    m_updates.push_back(UpdateEntry{target, true});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (UpdateEntry& e : m_updates) {
        if (e.target == target) e.alive = false;
    }
    compact();
}

void Scheduler::schedule(Node* target, const std::string& key, TimerFn fn, float interval,
                         bool repeat) {
    if (target == nullptr) return;
    const std::uint64_t generation = ++m_generation;
    for (Timer& t : m_timers) {
        if (t.alive && t.target == target && t.key == key) {
            t.fn = std::move(fn);
            t.interval = interval;
            t.repeat = repeat;
            t.elapsed = 0.0;
            t.generation = generation;
            return;
        }
    }
    m_timers.push_back(Timer{target, key, std::move(fn), interval, repeat, 0.0, true, generation});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : m_timers) {
        if (t.target == target && t.key == key) t.alive = false;
    }
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
        return t.alive && t.target == target && t.key == key;
    });
}

void Scheduler::unscheduleAll(Node* target) {
    for (Timer& t : m_timers) {
        if (t.target == target) t.alive = false;
    }
    for (UpdateEntry& e : m_updates) {
        if (e.target == target) e.alive = false;
    }
    compact();
}

void Scheduler::update(float dt) {
    ++m_depth;
    // Entries added (or re-armed) during this frame start next frame.
    const std::uint64_t generationLimit = m_generation;
    const std::size_t updateCount = m_updates.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (!m_updates[i].alive) continue;
        Node* target = m_updates[i].target;
        if (target->isRunning()) target->update(dt);
    }

    const std::size_t timerCount = m_timers.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        // By index throughout: a callback may add timers and so move the vector.
        if (!m_timers[i].alive || m_timers[i].generation > generationLimit) continue;
        if (!m_timers[i].target->isRunning()) continue;
        m_timers[i].elapsed += static_cast<double>(dt);
        for (int fires = 0; fires < kMaxFiresPerFrame; ++fires) {
            Timer& t = m_timers[i];
            if (!t.alive || t.elapsed + kTimeTolerance < static_cast<double>(t.interval)) break;
            const std::uint64_t generation = t.generation;
            const bool repeat = t.repeat;
            const float firedAfter = static_cast<float>(t.elapsed);
            if (repeat) {
                t.elapsed -= static_cast<double>(t.interval);  // the remainder carries over
            } else {
                t.alive = false;  // so the callback may schedule the same key afresh
            }
            // Moved out while it runs: the callback may re-arm this key with a new function.
            TimerFn fn = std::move(t.fn);
            fn(firedAfter);
            Timer& after = m_timers[i];
            if (!repeat || !after.alive || after.generation != generation) break;
            after.fn = std::move(fn);
            if (after.interval <= 0.0f) break;  // an every-frame timer fires once a frame
        }
    }
    --m_depth;
    compact();
}

void Scheduler::clear() {
    for (Timer& t : m_timers) t.alive = false;
    for (UpdateEntry& e : m_updates) e.alive = false;
    compact();
}

void Scheduler::compact() {
    if (m_depth > 0) return;
    std::erase_if(m_timers, [](const Timer& t) { return !t.alive; });
    std::erase_if(m_updates, [](const UpdateEntry& e) { return !e.alive; });
}

}  // namespace rs
