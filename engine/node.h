#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace rs {

class Action;
class Renderer;

/// A node of the scene graph. The parent owns its children; fields elsewhere that point at
/// nodes are non-owning. Nodes are single-threaded.
class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- hierarchy ---------------------------------------------------------------------------
    /// Adds `child` at local z-order `z`; returns it. Among equal z, later arrivals draw above.
    Node* addChild(std::unique_ptr<Node> child, int z = 0);
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        T* raw = child.get();
        addChild(std::unique_ptr<Node>(std::move(child)), z);
        return raw;
    }
    /// Detaches this node from its parent. It stops running at once; it is destroyed at the end
    /// of the current frame, so a callback may remove the node it runs in.
    void removeFromParent();
    /// Gives the node a new z-order; it then draws above the others of that z-order.
    void setLocalZOrder(int z);
    int localZOrder() const { return m_z; }
    Node* parent() const { return m_parent; }
    /// Children in drawing order (bottom first).
    std::vector<Node*> children() const;
    std::size_t childCount() const { return m_children.size(); }

    // --- properties ---------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 position() const { return m_position; }
    float positionX() const { return m_position.x; }
    float positionY() const { return m_position.y; }
    /// Anchor in [0,1] of the content size: the point placed at `position`, and the pivot of
    /// scale and rotation.
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPoint() const { return m_anchor; }
    void setContentSize(Size s);
    Size contentSize() const { return m_contentSize; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, m_scaleY); }
    void setScaleY(float sy) { setScale(m_scaleX, sy); }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    /// Degrees, clockwise.
    void setRotation(float degrees);
    float rotation() const { return m_rotation; }
    void setOpacity(std::uint8_t o) { m_opacity = o; }
    std::uint8_t opacity() const { return m_opacity; }
    void setColor(Color3 c) { m_color = c; }
    Color3 color() const { return m_color; }
    void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    /// First child with this tag, or nullptr.
    Node* childByTag(int tag) const;

    // --- transforms ----------------------------------------------------------------------------
    /// Maps the node's own space (content rectangle from (0,0)) to its parent's.
    const Affine& nodeToParent() const;
    Affine nodeToWorld() const;
    Vec2 toNodeSpace(Vec2 world) const;
    Vec2 toWorldSpace(Vec2 local) const;
    /// The content rectangle transformed into the parent's coordinates (axis-aligned box).
    Rect boundingBox() const;

    // --- actions ---------------------------------------------------------------------------------
    /// Starts `action` on this node; returns it (owned by the engine until it ends or stops).
    /// Several actions may run side by side. They advance only while the node is running.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopActionsByTag(int tag);
    Action* actionByTag(int tag) const;
    std::size_t runningActionCount() const;

    // --- timers
    // ------------------------------------------------------------------------------------
    using TimerFn = std::function<void(float)>;
    /// Calls update(dt) every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    /// Runs `fn` every `interval` seconds until cancelled; `key` names the timer on this node.
    /// Scheduling a key that exists re-arms it with the new interval and function.
    void schedule(const std::string& key, TimerFn fn, float interval);
    /// Runs `fn` once after `delay` seconds. Scheduling a key that is still pending does not add
    /// a second run: the pending one restarts its wait with the new delay.
    void scheduleOnce(const std::string& key, TimerFn fn, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAll();

    // --- life ----------------------------------------------------------------------------------
    /// True while the node is part of the running scene (or of a running transition).
    bool isRunning() const { return m_running; }
    /// Called when the node (with its subtree) joins or leaves the running scene.
    virtual void onEnter();
    virtual void onExit();
    /// Per-frame update, once scheduleUpdate() was called.
    virtual void update(float dt);

    // --- drawing
    // -----------------------------------------------------------------------------------
    /// Draws this node and its subtree: children with negative z first, then the node, then the
    /// rest, each under `parentToWorld`.
    virtual void visit(Renderer& renderer, const Affine& parentToWorld);
    /// Draws the node itself (nothing for a plain node).
    virtual void draw(Renderer& renderer, const Affine& world);

protected:
    /// Called once the scale has changed: what a node shows may depend on it.
    virtual void scaleChanged() {}

private:
    // The director and transitions move whole scenes in and out of the running tree.
    friend class Director;
    friend class Transition;
    // Input is delivered in drawing order.
    friend class EventDispatcher;

    struct Child {
        std::unique_ptr<Node> node;
        int z;
        std::uint64_t arrival;
    };
    void setRunningRecursive(bool running);

    Node* m_parent = nullptr;
    std::vector<Child> m_children;
    std::uint64_t m_nextArrival = 0;
    int m_z = 0;

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    std::uint8_t m_opacity = 255;
    Color3 m_color;
    bool m_visible = true;
    int m_tag = -1;
    bool m_running = false;

    mutable Affine m_transform;
    mutable bool m_transformDirty = true;
};

/// A node that fills the visible area and takes part in input; screens derive from it.
class Layer : public Node {
public:
    Layer();
    /// The layer's own set-up: sizes it to the visible area. Screens call it first.
    virtual bool setUp();
    /// Test hook: the next `n` calls of Layer::setUp() fail (return false).
    static void failNextSetUps(int n);
};

/// The root of what the director shows. A new scene is anchored at its top centre and
/// squeezed vertically by the factor the game supplies (see Director::setSqueezeSource).
class Scene : public Node {
public:
    Scene();
    /// True for a scene that is a transition between two others.
    virtual bool isTransition() const { return false; }
};

}  // namespace rs
