#include "engine/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/renderer.h"

namespace rs {

namespace {

// Exact values at the right angles, so unrotated and quarter-turned nodes keep exact positions.
void sinCosDegrees(float degrees, float& s, float& c) {
    const float turns = std::fmod(degrees, 360.0f);
    const float normal = turns < 0.0f ? turns + 360.0f : turns;
    if (normal == 0.0f) {
        s = 0.0f;
        c = 1.0f;
    } else if (normal == 90.0f) {
        s = 1.0f;
        c = 0.0f;
    } else if (normal == 180.0f) {
        s = 0.0f;
        c = -1.0f;
    } else if (normal == 270.0f) {
        s = -1.0f;
        c = 0.0f;
    } else {
        const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
        s = static_cast<float>(std::sin(r));
        c = static_cast<float>(std::cos(r));
    }
}

int g_failingSetUps = 0;  // Layer::failNextSetUps test hook

}  // namespace

Node::Node() = default;

Node::~Node() {
    // Timers, actions and listeners may be mid-iteration; these calls only mark them dead then.
    Director& director = Director::get();
    director.scheduler().unscheduleAll(this);
    director.actions().removeAll(this);
    director.events().removeListenersFor(this);
}

// --- hierarchy ---------------------------------------------------------------------------------

Node* Node::addChild(std::unique_ptr<Node> child, int z) {
    if (!child) return nullptr;
    Node* raw = child.get();
    // Unique ownership means a node handed over has no parent; returning here would hand back
    // a node that `child` deletes on the way out.
    assert(raw->m_parent == nullptr && "addChild: the node already has a parent");
    raw->m_parent = this;
    raw->m_z = z;
    Child entry{std::move(child), z, m_nextArrival++};
    // Kept sorted by (z, arrival): a new arrival goes after everything of its z-order.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), z,
                                [](int value, const Child& c) { return value < c.z; });
    m_children.insert(pos, std::move(entry));
    if (m_running) raw->setRunningRecursive(true);
    return raw;
}

void Node::removeFromParent() {
    Node* parent = m_parent;
    if (parent == nullptr) return;
    if (m_running) setRunningRecursive(false);
    // onExit handlers may already have detached this node.
    if (m_parent != parent) return;
    auto it = std::find_if(parent->m_children.begin(), parent->m_children.end(),
                           [this](const Child& c) { return c.node.get() == this; });
    if (it == parent->m_children.end()) return;
    std::unique_ptr<Node> self = std::move(it->node);
    parent->m_children.erase(it);
    m_parent = nullptr;
    Director::get().release(std::move(self));
}

void Node::setLocalZOrder(int z) {
    m_z = z;
    if (m_parent == nullptr) return;
    auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const Child& c) { return c.node.get() == this; });
    if (it == siblings.end()) return;
    Child entry = std::move(*it);
    siblings.erase(it);
    entry.z = z;
    entry.arrival = m_parent->m_nextArrival++;
    auto pos = std::upper_bound(siblings.begin(), siblings.end(), z,
                                [](int value, const Child& c) { return value < c.z; });
    siblings.insert(pos, std::move(entry));
}

std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(m_children.size());
    for (const Child& c : m_children) out.push_back(c.node.get());
    return out;
}

Node* Node::childByTag(int tag) const {
    for (const Child& c : m_children) {
        if (c.node->m_tag == tag) return c.node.get();
    }
    return nullptr;
}

void Node::setRunningRecursive(bool running) {
    if (m_running == running) return;
    m_running = running;
    if (running) {
        onEnter();
    } else {
        onExit();
    }
    // A snapshot: enter and exit handlers may add or remove children. Removed nodes stay alive
    // until the end of the frame, so the pointers remain valid.
    const std::vector<Node*> snapshot = children();
    for (Node* child : snapshot) {
        if (child->m_parent == this) child->setRunningRecursive(running);
    }
}

// --- properties --------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    m_position = p;
    m_transformDirty = true;
}

void Node::setAnchorPoint(Vec2 a) {
    m_anchor = a;
    m_transformDirty = true;
}

void Node::setContentSize(Size s) {
    m_contentSize = s;
    m_transformDirty = true;
}

void Node::setScale(float sx, float sy) {
    if (sx == m_scaleX && sy == m_scaleY) return;
    m_scaleX = sx;
    m_scaleY = sy;
    m_transformDirty = true;
    scaleChanged();
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    m_transformDirty = true;
}

// --- transforms ----------------------------------------------------------------------------------

const Affine& Node::nodeToParent() const {
    if (m_transformDirty) {
        // T(position) * R(clockwise) * S(scale) * T(-anchor * size)
        float s = 0.0f, c = 1.0f;
        sinCosDegrees(m_rotation, s, c);
        Affine m;
        m.a = c * m_scaleX;
        m.b = -s * m_scaleX;
        m.c = s * m_scaleY;
        m.d = c * m_scaleY;
        const float ax = m_anchor.x * m_contentSize.width;
        const float ay = m_anchor.y * m_contentSize.height;
        m.tx = m_position.x - (m.a * ax + m.c * ay);
        m.ty = m_position.y - (m.b * ax + m.d * ay);
        m_transform = m;
        m_transformDirty = false;
    }
    return m_transform;
}

Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) m = p->nodeToParent() * m;
    return m;
}

Vec2 Node::toNodeSpace(Vec2 world) const {
    return nodeToWorld().inverse().apply(world);
}

Vec2 Node::toWorldSpace(Vec2 local) const {
    return nodeToWorld().apply(local);
}

Rect Node::boundingBox() const {
    return transformRect(Rect{{0.0f, 0.0f}, m_contentSize}, nodeToParent());
}

// --- actions -------------------------------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return nullptr;
    return Director::get().actions().add(this, std::move(action));
}

void Node::stopAllActions() {
    Director::get().actions().removeAll(this);
}

void Node::stopActionsByTag(int tag) {
    Director::get().actions().removeByTag(this, tag);
}

Action* Node::actionByTag(int tag) const {
    return Director::get().actions().byTag(this, tag);
}

std::size_t Node::runningActionCount() const {
    return Director::get().actions().countFor(this);
}

// --- timers --------------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    Director::get().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Director::get().scheduler().unscheduleUpdate(this);
}

void Node::schedule(const std::string& key, TimerFn fn, float interval) {
    Director::get().scheduler().schedule(this, key, std::move(fn), interval, true);
}

void Node::scheduleOnce(const std::string& key, TimerFn fn, float delay) {
    Director::get().scheduler().schedule(this, key, std::move(fn), delay, false);
}

void Node::unschedule(const std::string& key) {
    Director::get().scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::get().scheduler().isScheduled(this, key);
}

void Node::unscheduleAll() {
    Director::get().scheduler().unscheduleAll(this);
}

// --- life ----------------------------------------------------------------------------------------

void Node::onEnter() {}

void Node::onExit() {}

void Node::update(float /*dt*/) {}

// --- drawing -------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!m_visible) return;
    const Affine world = parentToWorld * nodeToParent();
    std::size_t i = 0;
    for (; i < m_children.size() && m_children[i].z < 0; ++i) {
        m_children[i].node->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < m_children.size(); ++i) m_children[i].node->visit(renderer, world);
}

void Node::draw(Renderer& /*renderer*/, const Affine& /*world*/) {}

// --- Layer and Scene -----------------------------------------------------------------------------

Layer::Layer() {
    setAnchorPoint({0.0f, 0.0f});
    setPosition(0.0f, 0.0f);
    setContentSize(Director::get().visibleSize());
}

bool Layer::setUp() {
    if (g_failingSetUps > 0) {
        --g_failingSetUps;
        return false;
    }
    setContentSize(Director::get().visibleSize());
    return true;
}

void Layer::failNextSetUps(int n) {
    g_failingSetUps = n < 0 ? 0 : n;
}

Scene::Scene() {
    const Director& director = Director::get();
    const Size visible = director.visibleSize();
    const Vec2 origin = director.visibleOrigin();
    setAnchorPoint({0.5f, 1.0f});
    setContentSize(visible);
    setPosition(visible.width / 2.0f + origin.x, visible.height + origin.y);
    setScale(1.0f, director.squeeze());
}

}  // namespace rs
