#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace rs::testing {

/// Counts its enters and exits and says when it is destroyed.
class ProbeNode : public Node {
public:
    explicit ProbeNode(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~ProbeNode() override {
        if (m_destroyed != nullptr) *m_destroyed = true;
    }
    void onEnter() override { ++enters; }
    void onExit() override { ++exits; }
    void update(float dt) override {
        ++updates;
        if (onUpdate) onUpdate(dt);
    }
    int enters = 0;
    int exits = 0;
    int updates = 0;
    std::function<void(float)> onUpdate;

private:
    bool* m_destroyed;
};

/// A scene that says when it is destroyed.
class ProbeScene : public Scene {
public:
    explicit ProbeScene(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~ProbeScene() override {
        if (m_destroyed != nullptr) *m_destroyed = true;
    }

private:
    bool* m_destroyed;
};

/// Runs a new scene holding one layer and returns the layer.
inline Layer* runLayerScene() {
    auto scene = std::make_unique<Scene>();
    Layer* layer = scene->addChild(std::make_unique<Layer>());
    Director::get().runWithScene(std::move(scene));
    return layer;
}

/// Nodes of the last drawn frame, bottom first.
template <class Renderer>
std::vector<const Node*> drawnNodes(const Renderer& renderer) {
    std::vector<const Node*> nodes;
    for (const auto& item : renderer.lastFrame()) nodes.push_back(item.node);
    return nodes;
}

}  // namespace rs::testing
