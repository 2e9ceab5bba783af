#pragma once

#include <string>

namespace rs {
struct Backends;
}  // namespace rs

namespace rs::game {
class RowshiftApp;
}  // namespace rs::game

namespace rs::shell {

// Every front end starts the game the same way, in two steps around its own backends:
//   1. makeApp: the game's entry point makes the application object, which sets up the
//      drawing surface it wants (View::surfaceAttributes); the front end makes its drawing
//      surface after this, to match;
//   2. launch: the front end's backends go to the director with a view of the surface's
//      pixels, and the game starts on them.

/// The application object, its surface set up. Null, with the reason in `error`, when the
/// game made none.
game::RowshiftApp* makeApp(std::string& error);

/// Installs `backends` with a view of `width` x `height` pixels and launches `app`. False, with
/// the reason in `error`, when the game did not start; the backends stay installed then.
bool launch(game::RowshiftApp& app, Backends backends, int width, int height, std::string& error);

}  // namespace rs::shell
