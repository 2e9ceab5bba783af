/*
 * Turns the live game into one JSON object for scripted runs. stateJson writes the fields shared
 * by all scenes, then adds a puzzle or menu object chosen by the dynamic type of the scene's first
 * child. The helpers all write into the caller's JsonWriter, so order matters: a key must be
 * followed by exactly one value, array or object, and null fills the place of what is absent.
 */
#include "shell/state_json.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/host/view_factor.h"
#include "game/keys/focus_ring.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"
#include "shell/json_writer.h"

namespace rs::shell {

namespace {

// Gives the scene's first child, which the callers take to be the screen layer. Null comes back
// both for a null scene and for one without children.
Node* screenOf(const Scene* scene) {
    if (scene == nullptr) return nullptr;
    const std::vector<Node*> children = scene->children();
    return children.empty() ? nullptr : children.front();
}

const char* musicName(MusicState s) {
    switch (s) {
        case MusicState::Playing:
            return "playing";
        case MusicState::Paused:
            return "paused";
        case MusicState::Stopped:
        default:
            return "stopped";
    }
}

// Completes a key the caller has just written, so a label that does not exist keeps its key and
// reads as null.
void labelText(JsonWriter& w, const Label* label) {
    if (label != nullptr) {
        w.value(label->text());
    } else {
        w.null();
    }
}

void writePuzzle(JsonWriter& w, const Play_Screen& p) {
    w.key("puzzle").beginObject();
    w.key("Game_State").value(p.Game_State);
    w.key("Game_Started").value(p.Game_Started);
    w.key("Touch_Enabled").value(p.Touch_Enabled);
    w.key("Move_Count").value(p.Move_Count);
    w.key("Elapsed_Seconds").value(p.Elapsed_Seconds);
    w.key("Time_Label");
    labelText(w, p.Time_Label);
    w.key("Move_Label");
    labelText(w, p.Move_Label);
    w.key("Best_Label");
    labelText(w, p.Best_Label);
    w.key("Park_Left_Shift").value(p.Park_Left_Shift);
    w.key("Park_Right_Shift").value(p.Park_Right_Shift);
    w.key("Touched_Slot").value(p.Touched_Slot);
    w.key("Swipe_Armed").value(p.Swipe_Armed);
    w.key("Slot_Order").beginArray();
    for (const int v : p.Slot_Order) w.value(v);
    w.endArray();
    w.key("Slot_Empty").beginArray();
    for (const bool v : p.Slot_Empty) w.value(v);
    w.endArray();
    w.key("balls").beginArray();
    // Balls are numbered from 1, so ball 7 lands at index 6 of the JSON array. A missing ball
    // writes null instead of being left out, which keeps the later balls at their own index.
    for (int i = 1; i <= 25; ++i) {
        const Sprite* ball = p.Ball[i];
        if (ball == nullptr) {
            w.null();
            continue;
        }
        w.beginArray().value(ball->positionX()).value(ball->positionY()).endArray();
    }
    w.endArray();
    w.key("scale").beginArray().value(p.Scale_X).value(p.Scale_Y).endArray();
    w.key("result_panel").value(p.Result_Bg != nullptr);
    w.endObject();
}

void writeMenu(JsonWriter& w, const HelloWorld& m) {
    w.key("menu").beginObject();
    w.key("Menu_Active").value(m.Menu_Active);
    w.key("Back_Armed").value(m.Back_Armed);
    w.key("sound_picture");
    if (m.Sound_Btn != nullptr) {
        w.value(m.Sound_Btn->picture());
    } else {
        w.null();
    }
    w.endObject();
}

}  // namespace

// A scene without children ends as "other": dynamic_cast on a null screen gives null, so both
// tests fail.
std::string sceneName(const Scene* scene) {
    if (scene == nullptr) return "none";
    const Node* screen = screenOf(scene);
    if (dynamic_cast<const HelloWorld*>(screen) != nullptr) return "menu";
    if (dynamic_cast<const Play_Screen*>(screen) != nullptr) return "puzzle";
    return "other";
}

std::string stateJson(std::uint64_t frame, RecordingAudio* audio) {
    Director& d = Director::get();
    Scene* running = d.runningScene();
    JsonWriter w;
    w.beginObject();
    w.key("frame").value(frame);
    const auto* transition = dynamic_cast<const Transition*>(running);
    // While a transition runs it is itself the running scene, so the scene being entered is named
    // under a separate key: going to the puzzle gives "scene" as "transition" and "to" as
    // "puzzle".
    if (transition != nullptr) {
        w.key("scene").value("transition");
        w.key("to").value(sceneName(transition->incoming()));
    } else {
        w.key("scene").value(sceneName(running));
    }
    w.key("MUSIC").value(MUSIC);
    w.key("LEVEL_HSCORE").value(LEVEL_HSCORE);
    w.key("LOOP_HS").value(LOOP_HS);
    w.key("View_Factor").value(View_Factor);
    w.key("eDeviceScreenHeight").value(eDeviceScreenHeight);
    const Size visible = d.visibleSize();
    w.key("visible").beginArray().value(visible.width).value(visible.height).endArray();
    w.key("music").value(musicName(d.audio().musicState()));
    w.key("sounds").beginArray();
    // Without a recorder the array is still written, empty, so readers find the key in every
    // state.
    if (audio != nullptr) {
        for (const std::string& s : audio->takeNewEffects()) w.value(s);
    }
    w.endArray();
    w.key("host").beginArray();
    for (const std::string& call : AdCall_Jni::takeCalls()) w.value(call);
    w.endArray();
    w.key("focus");
    if (const std::optional<int> focus = game::keys::focusedSlot(running)) {
        w.value(*focus);
    } else {
        w.null();
    }
    // The last object is optional: a transition or a screen of another type gets neither "puzzle"
    // nor "menu".
    if (transition == nullptr) {
        Node* screen = screenOf(running);
        if (const auto* puzzle = dynamic_cast<const Play_Screen*>(screen)) {
            writePuzzle(w, *puzzle);
        } else if (const auto* menu = dynamic_cast<const HelloWorld*>(screen)) {
            writeMenu(w, *menu);
        }
    }
    w.endObject();
    return w.str();
}

}  // namespace rs::shell
