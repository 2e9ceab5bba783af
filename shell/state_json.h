#pragma once

#include <cstdint>
#include <string>

namespace rs {
class RecordingAudio;
class Scene;
}  // namespace rs

namespace rs::shell {

/// The `state` line of a scripted run: one JSON object describing the game now. `frame` is the
/// number of frames the program has run. Reading it takes the sounds started and the host
/// calls made since the previous state (from `audio`, when given, and from the host bridge).
std::string stateJson(std::uint64_t frame, RecordingAudio* audio);

/// "menu" or "puzzle" by the scene's layer, "other" for another one, "none" without a scene.
std::string sceneName(const rs::Scene* scene);

}  // namespace rs::shell
