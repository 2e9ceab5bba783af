#pragma once

namespace rs {

/// The game's application object: the platform calls these at the moments named.
class Application {
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Once the drawing surface exists. False: the game could not start.
    virtual bool launch() = 0;
    /// The application goes to the background.
    virtual void enterBackground() = 0;
    /// The application returns to the foreground.
    virtual void enterForeground() = 0;
    /// Before the drawing surface is made: set its attributes (View::setSurfaceAttributes).
    virtual void configureSurface() = 0;
};

}  // namespace rs
