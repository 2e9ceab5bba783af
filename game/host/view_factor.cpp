#include "game/host/view_factor.h"

#include <cmath>
#include <optional>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "game/app/globals.h"

float View_Factor = 1.0f;

namespace rs::game {
namespace {

// A height the host sent before there was a running scene to squeeze (a host may ask as soon
// as its banner has loaded, which can be before launch).
std::optional<float>& keptHeight() {
    static std::optional<float> kept;
    return kept;
}

bool isHeight(float heightPixels) {
    return std::isfinite(heightPixels) && heightPixels >= 0.0f;
}

// Sets View_Factor for a free strip of `heightPixels`; false (logged) when the strip would not
// leave any picture: a factor of 0 or below flattens or flips every scene.
bool settleFactor(float heightPixels) {
    if (!(heightPixels < eDeviceScreenHeight)) {
        RS_LOGW(kLogTag, "scaleView(%f) ignored: not below the surface height %f",
                static_cast<double>(heightPixels), static_cast<double>(eDeviceScreenHeight));
        return false;
    }
    View_Factor = 1.0f - heightPixels / eDeviceScreenHeight;
    return true;
}

// Settles a kept request once the surface height is known; the scene being made then starts
// with the factor.
void settleKeptHeight() {
    std::optional<float>& kept = keptHeight();
    if (!kept || !(eDeviceScreenHeight > 0.0f)) return;
    const float heightPixels = *kept;
    kept.reset();
    if (settleFactor(heightPixels)) {
        RS_LOGI(kLogTag, "scaleView(%f) applied: factor %f", static_cast<double>(heightPixels),
                static_cast<double>(View_Factor));
    }
}

}  // namespace

void scaleView(float heightPixels) {
    if (!isHeight(heightPixels)) {
        RS_LOGW(kLogTag, "scaleView(%f) ignored: not a height", static_cast<double>(heightPixels));
        return;
    }
    Scene* running = Director::get().runningScene();
    if (!running || !(eDeviceScreenHeight > 0.0f)) {
        keptHeight() = heightPixels;
        RS_LOGI(kLogTag, "scaleView(%f) kept until the first scene runs",
                static_cast<double>(heightPixels));
        return;
    }
    keptHeight().reset();
    if (!settleFactor(heightPixels)) return;
    // The animation under way, if any, stops where it is; the new one runs from there.
    running->stopActionsByTag(kSqueezeActionTag);
    std::unique_ptr<IntervalAction> squeeze = scaleTo(0.5f, 1.0f, View_Factor);
    squeeze->setTag(kSqueezeActionTag);
    running->runAction(std::move(squeeze));
}

void installSqueeze() {
    Director::get().setSqueezeSource(
        [] {
            settleKeptHeight();
            return View_Factor;
        },
        kSqueezeActionTag);
}

void resetViewFactor() {
    View_Factor = 1.0f;
    keptHeight().reset();
}

}  // namespace rs::game
