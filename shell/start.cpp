/*
 * Bridges a front end and the game: one call yields the application object, the other fills the
 * shared Director and only then launches the app.
 */
#include "shell/start.h"

#include <memory>

#include "engine/director.h"
#include "game/app/app.h"

namespace rs::shell {

game::RowshiftApp* makeApp(std::string& error) {
    // The entry point runs first; whether it made an application shows only through game::app().
    rowshift_native_entry(nullptr);
    game::RowshiftApp* app = game::app();
    if (app == nullptr) {
        error = "the game made no application object";
        return nullptr;
    }
    app->configureSurface();
    return app;
}

bool launch(game::RowshiftApp& app, Backends backends, int width, int height, std::string& error) {
    Director& d = Director::get();
    d.reset(std::move(backends));
    d.setView(std::make_unique<View>("Rowshift", width, height));
    if (!app.launch()) {
        error = "the game did not start (see the log above)";
        return false;
    }
    return true;
}

}  // namespace rs::shell
