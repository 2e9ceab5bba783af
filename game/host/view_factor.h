#pragma once

/// The vertical squeeze every scene and transition carries: 1 until the host asks for a strip
/// at the bottom of the window.
extern float View_Factor;

namespace rs::game {

/// Tag of the scale action that squeezes the running scene.
inline constexpr int kSqueezeActionTag = 72243;

/// The host's request for a free strip of `heightPixels` at the bottom of the window. A request
/// that comes before the first scene runs is kept and settled when the first scene is made.
/// Negative, non-finite, or not below the surface height: logged and ignored.
void scaleView(float heightPixels);
/// Connects the engine's new scenes to View_Factor (called at launch).
void installSqueeze();
/// Puts View_Factor back to 1 and forgets a kept request (tests start "new processes" this way).
void resetViewFactor();

}  // namespace rs::game
