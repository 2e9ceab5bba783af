#pragma once

// The values every screen shares for the life of the process. Only the frame loop's thread
// touches them.

/// 1 = music and sound effects on, 0 = off. Not stored: every start begins with 1.
extern int MUSIC;
/// The best value shown under "BEST"; loaded at launch, kept in step with the store.
extern int LEVEL_HSCORE;
/// 1 once a puzzle has ever been solved on this installation.
extern int LOOP_HS;
/// Height of the drawing surface in pixels, captured at launch.
extern float eDeviceScreenHeight;

namespace rs::game {

inline constexpr const char* kLevelHscoreKey = "LEVEL_HSCORE_KEY";
inline constexpr const char* kLoopHsKey = "LOOP_HS_KEY";
/// Log tag of the game's own lines.
inline constexpr const char* kLogTag = "rowshift";

/// Puts the process-wide values back to their values before launch (tests start "new
/// processes" this way).
void resetProcessValues();

}  // namespace rs::game
