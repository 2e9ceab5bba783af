#include "engine/transition.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"

namespace rs {

namespace {}  // namespace

Transition::Transition(float seconds, std::unique_ptr<Scene> incoming)
    : m_duration(seconds < 0.0f ? 0.0f : seconds), m_in(std::move(incoming)) {}

Transition::~Transition() = default;

void Transition::onEnter() {
    Scene::onEnter();
    m_elapsed = 0.0f;
    m_finished = false;
    // The transition carries the squeeze for both while it plays. A squeeze still animating
    // the outgoing scene would go on moving it and squeeze the picture a second time.
    if (const std::optional<int> squeezeTag = Director::get().squeezeActionTag()) {
        if (m_out) m_out->stopActionsByTag(*squeezeTag);
        if (m_in) m_in->stopActionsByTag(*squeezeTag);
    }
    if (m_out) m_out->setScale(1.0f, 1.0f);
    if (m_in) {
        m_in->setScale(1.0f, 1.0f);
        m_in->setRunningRecursive(true);
    }
    scheduleUpdate();
}

void Transition::onExit() {
    unscheduleUpdate();
    // Only when the transition is dropped before its end (shutdown); a finished one has handed
    // both scenes over already.
    if (m_in) m_in->setRunningRecursive(false);
    if (m_out) m_out->setRunningRecursive(false);
    Scene::onExit();
}

void Transition::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    if (static_cast<double>(m_elapsed) + kTimeTolerance < static_cast<double>(m_duration)) return;
    m_elapsed = m_duration;
    m_finished = true;
    Director::get().finishTransition(std::move(m_in));
}

void Transition::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!isVisible()) return;
    const Affine world = parentToWorld * nodeToParent();
    const float t = m_duration > 0.0f ? std::clamp(m_elapsed / m_duration, 0.0f, 1.0f) : 1.0f;
    drawAt(renderer, world, t);
}

FadeTransition::FadeTransition(float seconds, std::unique_ptr<Scene> incoming, Color3 color)
    : Transition(seconds, std::move(incoming)), m_color(color) {}

std::uint8_t FadeTransition::layerOpacity(float t) {
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    const float level = clamped < 0.5f ? clamped * 2.0f : (1.0f - clamped) * 2.0f;
    return static_cast<std::uint8_t>(std::lround(level * 255.0f));
}

void FadeTransition::drawAt(Renderer& renderer, const Affine& parentToWorld, float t) {
    Scene* shown = t < 0.5f ? outgoing() : incoming();
    if (shown != nullptr) shown->visit(renderer, parentToWorld);
    DrawItem layer;
    layer.kind = DrawItem::Kind::Solid;
    layer.node = this;
    layer.world = parentToWorld;
    layer.size = contentSize();
    layer.tint = Color4{m_color.r, m_color.g, m_color.b, layerOpacity(t)};
    renderer.draw(layer);
}

}  // namespace rs
