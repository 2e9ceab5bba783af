#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace rs {

class Node;

/// The key code of the device's back key.
inline constexpr int kKeyBack = 6;

/// One finger. Locations in the view are surface pixels (origin top left); location() is in
/// scene coordinates (design points, origin bottom left).
struct Touch {
    int id = 0;
    Vec2 view;
    Vec2 previousView;
    Vec2 startView;
    Vec2 location() const;
    Vec2 previousLocation() const;
    Vec2 startLocation() const;
    Vec2 locationInView() const { return view; }
};

/// Receives touches one at a time. A touch whose onBegan returns true is claimed: its moves,
/// end and cancel go to this listener. A swallowing listener keeps claimed touches from the
/// listeners below it.
struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallow = false;
};

struct KeyListener {
    std::function<void(int keyCode)> onReleased;
};

/// Delivers touches and keys to listeners attached to nodes. The top-most drawn node hears
/// first. A listener lives with its node, hears nothing while the node is not running or its
/// listeners are paused, and may be added or removed while events are being delivered.
class EventDispatcher {
public:
    using ListenerId = std::uint64_t;

    ListenerId addTouchListener(Node* node, TouchListener listener);
    ListenerId addKeyListener(Node* node, KeyListener listener);
    void removeListener(ListenerId id);
    void removeListenersFor(Node* node);
    /// Pauses or resumes the listeners of `node` only (not of its children).
    void pauseListeners(Node* node);
    void resumeListeners(Node* node);
    bool listenersPaused(const Node* node) const;

    enum class Phase { Began, Moved, Ended, Cancelled };
    /// Delivers one touch in `root`'s scene. Claims are forgotten when the touch ends.
    void dispatchTouch(Node* root, Phase phase, const Touch& touch);
    void dispatchKeyReleased(Node* root, int keyCode);
    /// Forgets every claimed touch (for example when the scene changes).
    void forgetTouches();
    /// Forgets one claimed touch (it ended where no listener heard it).
    void forgetTouch(int id);
    /// Claims held by all listeners together (each touch once per listener).
    std::size_t claimCount() const;
    /// While `closed()` returns true no listener hears anything; it is asked before every
    /// delivery, so a listener that asks for a scene change silences the rest of the dispatch.
    void setGate(std::function<bool()> closed) { m_gate = std::move(closed); }
    void clear();
    std::size_t listenerCount() const;

private:
    struct Entry {
        ListenerId id;
        Node* node;
        bool isTouch;
        TouchListener touch;
        KeyListener key;
        bool alive;
        std::vector<int> claimed;
    };
    /// Alive listeners of the kind in `root`'s tree, top-most drawn first.
    std::vector<Entry*> ordered(Node* root, bool touch);
    /// The drawing position of `node` in `root`'s tree (see events.cpp); false when it is not
    /// in that tree.
    static bool drawingKey(const Node* root, const Node* node, std::vector<int>& key);
    void compact();
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<const Node*> m_paused;
    std::function<bool()> m_gate;
    ListenerId m_nextId = 1;
    int m_depth = 0;
};

}  // namespace rs
