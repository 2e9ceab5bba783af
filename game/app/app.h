#pragma once

#include <memory>

#include "engine/application.h"

namespace rs::game {

/// The game's application object: starts the first screen and follows the app's life cycle.
class RowshiftApp : public rs::Application {
public:
    RowshiftApp() = default;
    ~RowshiftApp() override = default;

    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
    void configureSurface() override;
};

/// The one application object, once the native entry has made it.
RowshiftApp* app();
/// Destroys the application object (tests only: the game itself never does).
void destroyAppForTesting();

}  // namespace rs::game

/// Native entry: the host's library-load hook (or the desktop's main) calls it once with the
/// host's native-interface environment (nullptr on the desktop). Makes the application object.
extern "C" void rowshift_native_entry(void* env);
