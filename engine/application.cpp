/*
 * Keeps one process-wide pointer to the application object constructed last, cleared when that
 * same object is destroyed.
 */
#include "engine/application.h"

namespace rs {

namespace {

Application*& current() {
    static Application* app = nullptr;
    return app;
}

}  // namespace

Application::Application() {
    current() = this;
}

Application::~Application() {
    if (current() == this) current() = nullptr;
}

Application* Application::instance() {
    return current();
}

}  // namespace rs
