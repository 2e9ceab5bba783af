#pragma once

#include <memory>

#include "engine/node.h"

namespace rs {

/// A scene that hands over from the running scene to `incoming`. Both scenes keep running while
/// it plays; input is ignored. On start both are set to scale 1 and the squeeze's animation on
/// them stops (the transition itself carries the squeeze); on hand-over the incoming scene takes
/// the current squeeze.
class Transition : public Scene {
public:
    Transition(float seconds, std::unique_ptr<Scene> incoming);
    ~Transition() override;
    bool isTransition() const override { return true; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const Affine& parentToWorld) override;

    float duration() const { return m_duration; }
    float elapsed() const { return m_elapsed; }
    Scene* incoming() const { return m_in.get(); }
    Scene* outgoing() const { return m_out.get(); }
    /// The director hands over the running scene when the transition starts; it keeps running.
    void setOutgoing(std::unique_ptr<Scene> scene) { m_out = std::move(scene); }
    /// The director takes the outgoing scene back at the end, to release it.
    std::unique_ptr<Scene> takeOutgoing() { return std::move(m_out); }

protected:
    /// Draws the frame at progress t in [0, 1].
    virtual void drawAt(Renderer& renderer, const Affine& parentToWorld, float t) = 0;

private:
    float m_duration;
    float m_elapsed = 0.0f;
    std::unique_ptr<Scene> m_in;
    std::unique_ptr<Scene> m_out;
    bool m_finished = false;
};

/// First half: the outgoing scene under a colour layer fading in. Second half: the incoming
/// scene under the layer fading out.
class FadeTransition : public Transition {
public:
    FadeTransition(float seconds, std::unique_ptr<Scene> incoming, Color3 color = {0, 0, 0});
    static std::unique_ptr<FadeTransition> create(float seconds, std::unique_ptr<Scene> incoming,
                                                  Color3 color = {0, 0, 0}) {
        return std::make_unique<FadeTransition>(seconds, std::move(incoming), color);
    }
    /// Opacity of the colour layer at progress t.
    static std::uint8_t layerOpacity(float t);

protected:
    void drawAt(Renderer& renderer, const Affine& parentToWorld, float t) override;

private:
    Color3 m_color;
};

}  // namespace rs
