/*
 * Routes touches and released keys to listeners attached to nodes, top-most drawn first. A
 * dispatch takes its list from ordered(), which sorts the listening nodes by drawingKey(), and
 * asks the gate before each delivery. When onBegan accepts a touch, its id is stored in that
 * entry's claimed list, and later phases reach claimants only. Removal just clears alive;
 * compact() erases entries once m_depth is back at zero, so handlers can remove listeners or
 * dispatch again while an outer loop still holds raw pointers.
 */
#include "engine/events.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/node.h"

namespace rs {

// No scene position is stored in the touch; each call has the director convert the surface pixels
// afresh.
Vec2 Touch::location() const {
    return Director::get().viewToScene(view);
}

Vec2 Touch::previousLocation() const {
    return Director::get().viewToScene(previousView);
}

Vec2 Touch::startLocation() const {
    return Director::get().viewToScene(startView);
}

// Ids start at 1 and are not reused, so 0 can mean that a null node was refused. A listener added
// during a dispatch is absent from that dispatch's list and hears nothing of the event in
// progress.
EventDispatcher::ListenerId EventDispatcher::addTouchListener(Node* node, TouchListener listener) {
    if (node == nullptr) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->node = node;
    entry->isTouch = true;
    entry->touch = std::move(listener);
    entry->alive = true;
    m_entries.push_back(std::move(entry));
    return m_entries.back()->id;
}

EventDispatcher::ListenerId EventDispatcher::addKeyListener(Node* node, KeyListener listener) {
    if (node == nullptr) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->node = node;
    entry->isTouch = false;
    entry->key = std::move(listener);
    entry->alive = true;
    m_entries.push_back(std::move(entry));
    return m_entries.back()->id;
}

void EventDispatcher::removeListener(ListenerId id) {
    for (auto& e : m_entries) {
        if (e->id == id) e->alive = false;
    }
    compact();
}

void EventDispatcher::removeListenersFor(Node* node) {
    for (auto& e : m_entries) {
        if (e->node == node) e->alive = false;
    }
    // A later node at the same address must not inherit the pause.
    std::erase(m_paused, node);
    compact();
}

// The pause belongs to the node, not to single listeners, so it also covers listeners added to the
// node later. It does not nest: after two pauses one resume is enough.
void EventDispatcher::pauseListeners(Node* node) {
    if (!listenersPaused(node)) m_paused.push_back(node);
}

void EventDispatcher::resumeListeners(Node* node) {
    std::erase(m_paused, node);
}

bool EventDispatcher::listenersPaused(const Node* node) const {
    return std::find(m_paused.begin(), m_paused.end(), node) != m_paused.end();
}

// Climbs from node to root, so the key is built leaf first and reversed at the end. Example: a
// root with children of z -1, 0 and 2 has the key {2}, and its children's keys begin with 1, 3 and
// 5, which puts the first child below the root and the others above it.
bool EventDispatcher::drawingKey(const Node* root, const Node* node, std::vector<int>& key) {
    // Lexicographic order of these keys is drawing order: a child at index i of its parent's
    // (sorted) children counts 2i + 1, and a node itself sits at 2k among its own children, k
    // being how many of them have negative z (drawn below it).
    key.clear();
    const auto below = [](const Node* n) {
        int k = 0;
        while (k < static_cast<int>(n->m_children.size()) && n->m_children[k].z < 0) ++k;
        return k;
    };
    key.push_back(2 * below(node));
    for (const Node* n = node; n != root; n = n->m_parent) {
        const Node* parent = n->m_parent;
        if (parent == nullptr) return false;  // not in root's tree
        const auto& siblings = parent->m_children;
        int index = 0;
        while (index < static_cast<int>(siblings.size()) && siblings[index].node.get() != n)
            ++index;
        key.push_back(2 * index + 1);
    }
    std::reverse(key.begin(), key.end());
    return true;
}

std::vector<EventDispatcher::Entry*> EventDispatcher::ordered(Node* root, bool touch) {
    std::vector<Entry*> out;
    if (root == nullptr) return out;
    // Only the few nodes that listen are placed, rather than walking the whole scene.
    struct Placed {
        std::vector<int> key;
        Entry* entry;
    };
    std::vector<Placed> placed;
    std::vector<int> key;
    for (auto& e : m_entries) {
        if (!e->alive || e->isTouch != touch) continue;
        if (!drawingKey(root, e->node, key)) continue;
        placed.push_back(Placed{key, e.get()});
    }
    // Listeners of one node keep the order they were added in.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.key < b.key; });
    // The reverse walk also turns round the listeners of a single node: the one added last hears
    // first.
    out.reserve(placed.size());
    // Top-most (last drawn) first.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) out.push_back(it->entry);
    return out;
}

void EventDispatcher::dispatchTouch(Node* root, Phase phase, const Touch& touch) {
    ++m_depth;
    const std::vector<Entry*> listeners = ordered(root, true);
    for (Entry* e : listeners) {
        // Leaves the loop rather than the method, so that the claim cleanup, the m_depth decrement
        // and compact() below still run.
        if (m_gate && m_gate()) break;
        // alive is tested first so that the node pointer of a removed listener is not followed.
        if (!e->alive || !e->node->isRunning() || listenersPaused(e->node)) continue;
        if (phase == Phase::Began) {
            if (!e->touch.onBegan) continue;
            const bool claimed = e->touch.onBegan(touch);
            // A listener that removed itself inside onBegan gets no claim and swallows nothing,
            // even if it returned true; the touch goes on to the listeners below.
            if (!claimed || !e->alive) continue;
            if (std::find(e->claimed.begin(), e->claimed.end(), touch.id) == e->claimed.end()) {
                e->claimed.push_back(touch.id);
            }
            if (e->touch.swallow) break;
            continue;
        }
        if (std::find(e->claimed.begin(), e->claimed.end(), touch.id) == e->claimed.end()) continue;
        const bool swallow = e->touch.swallow;
        if (phase == Phase::Ended || phase == Phase::Cancelled) std::erase(e->claimed, touch.id);
        const auto& handler = phase == Phase::Moved   ? e->touch.onMoved
                              : phase == Phase::Ended ? e->touch.onEnded
                                                      : e->touch.onCancelled;
        // Entries outlive the dispatch (removal only marks them), so the handler may remove
        // its own listener.
        if (handler) handler(touch);
        if (swallow) break;
    }
    // The loop drops the claim only of listeners it reached. Those that were paused, not running,
    // below a swallowing listener or cut off by the gate lose theirs here, so a reused touch id
    // starts without old claims.
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        for (auto& e : m_entries) std::erase(e->claimed, touch.id);
    }
    --m_depth;
    compact();
}

void EventDispatcher::dispatchKeyReleased(Node* root, int keyCode) {
    ++m_depth;
    const std::vector<Entry*> listeners = ordered(root, false);
    for (Entry* e : listeners) {
        if (m_gate && m_gate()) break;
        if (!e->alive || !e->node->isRunning() || listenersPaused(e->node)) continue;
        if (e->key.onReleased) e->key.onReleased(keyCode);
    }
    --m_depth;
    compact();
}

// No onCancelled is called; former claimants simply hear no more of these touches.
void EventDispatcher::forgetTouches() {
    for (auto& e : m_entries) e->claimed.clear();
}

void EventDispatcher::forgetTouch(int id) {
    for (auto& e : m_entries) std::erase(e->claimed, id);
}

std::size_t EventDispatcher::claimCount() const {
    std::size_t n = 0;
    for (const auto& e : m_entries) n += e->claimed.size();
    return n;
}

// The gate and m_nextId are kept, so an id handed out earlier cannot match a listener added
// afterwards.
void EventDispatcher::clear() {
    for (auto& e : m_entries) e->alive = false;
    m_paused.clear();
    compact();
}

std::size_t EventDispatcher::listenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->alive; }));
}

// Inside a dispatch this does nothing; the outermost dispatch calls it again after m_depth returns
// to zero.
void EventDispatcher::compact() {
    if (m_depth > 0) return;
    std::erase_if(m_entries, [](const auto& e) { return !e->alive; });
}

}  // namespace rs
