// Native side of org.rowshift.test.Scenario: runs the real game on a headless director inside
// the JVM that loaded the library, so the Java test can play the host.
#include <jni.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/jni/host_calls.h"
#include "engine/transition.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/host/view_factor.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"
#include "tests/support/harness.h"

namespace {

// NaN compares unequal to everything, itself included, so the Java side has to test for it with
// Float.isNaN; an equality check would never match.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Returns a reference to the owning pointer, so callers can replace or drop the harness through
// it. It is empty before prepare and after finish, so code that reaches into the harness tests it
// first.
std::unique_ptr<rs::testing::Harness>& harness() {
    static std::unique_ptr<rs::testing::Harness> h;
    return h;
}

// A null string gives an empty one. The characters are copied into `out` before the release,
// because the pointer from GetStringUTFChars is not valid after it.
std::string text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

// ThrowNew only leaves the exception pending and native code runs on, so a caller must return soon
// after. If the class is not found, the error from FindClass is pending instead.
void throwJava(JNIEnv* env, const char* javaClass, const std::string& message) {
    if (jclass c = env->FindClass(javaClass)) {
        env->ThrowNew(c, message.c_str());
        env->DeleteLocalRef(c);
    }
}

rs::Scene* running() {
    return rs::Director::get().runningScene();
}

// The cast is unchecked and rests on isTransition; an ordinary scene and no scene at all both give
// null.
rs::Transition* runningTransition() {
    rs::Scene* scene = running();
    return scene && scene->isTransition() ? static_cast<rs::Transition*>(scene) : nullptr;
}

// The transition test comes first, so a fade is named as such whatever it holds. The count of
// exactly one guards front(), which must not be called on an empty list.
const char* nameOf(rs::Scene* scene) {
    if (!scene) return "none";
    if (scene->isTransition()) return "transition";
    if (scene->childCount() == 1) {
        rs::Node* only = scene->children().front();
        if (dynamic_cast<HelloWorld*>(only)) return "HelloWorld";
        if (dynamic_cast<Play_Screen*>(only)) return "Play_Screen";
    }
    return "scene";
}

// An empty vector gives an array of length 0. Null means that a JNI call failed and left its
// exception pending, so callers hand it straight back to Java.
jobjectArray stringArray(JNIEnv* env, const std::vector<std::string>& items) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(items.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!out) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        jstring s = env->NewStringUTF(items[i].c_str());
        if (!s) return nullptr;  // OutOfMemoryError pending: Java sees it
        env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
        // The array keeps the string alive; dropping the local reference each round stops a long
        // log from filling the local reference table.
        env->DeleteLocalRef(s);
    }
    return out;
}

using Operation = std::function<bool(bool)>;

// Every entry has the same shape so that call and repeat can treat them alike. The argument
// matters only to SaveImageToJNI and ShareImageToJNI, and only isFull_PageAdAvailable gives a real
// answer; the others return a plain false.
const std::vector<std::pair<std::string, Operation>>& operations() {
    static const std::vector<std::pair<std::string, Operation>> table = {
        {"isFull_PageAdAvailable", [](bool) { return AdCall_Jni::isFull_PageAdAvailable(); }},
        {"showFullScreenAd",
         [](bool) {
             AdCall_Jni::showFullScreenAd();
             return false;
         }},
        {"showSmallBanner",
         [](bool) {
             AdCall_Jni::showSmallBanner();
             return false;
         }},
        {"HideBanner",
         [](bool) {
             AdCall_Jni::HideBanner();
             return false;
         }},
        {"SaveImageToJNI",
         [](bool v) {
             AdCall_Jni::SaveImageToJNI(v);
             return false;
         }},
        {"ShareImageToJNI",
         [](bool v) {
             AdCall_Jni::ShareImageToJNI(v);
             return false;
         }},
        {"MoreGame",
         [](bool) {
             AdCall_Jni::MoreGame();
             return false;
         }},
        {"RateGame",
         [](bool) {
             AdCall_Jni::RateGame();
             return false;
         }},
        {"BackButtonClicked",
         [](bool) {
             AdCall_Jni::BackButtonClicked();
             return false;
         }},
    };
    return table;
}

}  // namespace

#define SCENARIO(name) Java_org_rowshift_test_Scenario_##name

extern "C" {

JNIEXPORT void JNICALL SCENARIO(prepare)(JNIEnv*, jclass, jint w, jint h) {
    harness().reset();  // one harness at a time: the old one gives its log sink back first
    rs::game::resetProcessValues();
    rs::game::resetViewFactor();
    AdCall_Jni::takeCalls();
    // Without the reset at the top, the new harness would be built before this assignment
    // destroyed the old one, and two would be alive together.
    harness() = std::make_unique<rs::testing::Harness>(w, h);
}

// False can mean no app object, no harness from prepare, or a launch that failed; Java cannot tell
// these apart.
JNIEXPORT jboolean JNICALL SCENARIO(launch)(JNIEnv*, jclass) {
    rs::game::RowshiftApp* app = rs::game::app();
    if (!app || !harness()) return JNI_FALSE;
    app->configureSurface();
    return app->launch() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL SCENARIO(finish)(JNIEnv*, jclass) {
    harness().reset();
}

JNIEXPORT void JNICALL SCENARIO(frames)(JNIEnv*, jclass, jint n) {
    if (harness()) harness()->frames(n);
}

JNIEXPORT void JNICALL SCENARIO(key)(JNIEnv*, jclass, jint code) {
    if (harness()) harness()->key(code);
}

// The puzzle scene is made before the fade, so when that fails the running scene is left as it
// was. Ownership passes to the fade and, with it, to the director.
JNIEXPORT jboolean JNICALL SCENARIO(fadeToPuzzle)(JNIEnv*, jclass, jfloat seconds) {
    std::unique_ptr<rs::Scene> next = Play_Screen::makeScene();
    if (!next) return JNI_FALSE;
    return rs::Director::get().replaceScene(rs::FadeTransition::create(seconds, std::move(next)))
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT jfloat JNICALL SCENARIO(viewFactor)(JNIEnv*, jclass) {
    return View_Factor;
}

// During a fade the running scene is the transition itself, so this reads the fade's scale;
// incomingScaleY and outgoingScaleY read the scenes inside it.
JNIEXPORT jfloat JNICALL SCENARIO(sceneScaleX)(JNIEnv*, jclass) {
    return running() ? running()->scaleX() : kNoValue;
}

JNIEXPORT jfloat JNICALL SCENARIO(sceneScaleY)(JNIEnv*, jclass) {
    return running() ? running()->scaleY() : kNoValue;
}

JNIEXPORT jstring JNICALL SCENARIO(runningSceneName)(JNIEnv* env, jclass) {
    return env->NewStringUTF(nameOf(running()));
}

JNIEXPORT jfloat JNICALL SCENARIO(incomingScaleY)(JNIEnv*, jclass) {
    rs::Transition* t = runningTransition();
    return t && t->incoming() ? t->incoming()->scaleY() : kNoValue;
}

JNIEXPORT jfloat JNICALL SCENARIO(outgoingScaleY)(JNIEnv*, jclass) {
    rs::Transition* t = runningTransition();
    return t && t->outgoing() ? t->outgoing()->scaleY() : kNoValue;
}

JNIEXPORT jboolean JNICALL SCENARIO(squeezing)(JNIEnv*, jclass) {
    return running() && running()->actionByTag(rs::game::kSqueezeActionTag) ? JNI_TRUE : JNI_FALSE;
}

// -1 keeps "no scene" apart from a scene with no actions, which gives 0.
JNIEXPORT jint JNICALL SCENARIO(sceneActionCount)(JNIEnv*, jclass) {
    return running() ? static_cast<jint>(running()->runningActionCount()) : -1;
}

// The scene is never handed to the director and dies on return, so this shows the scale a puzzle
// scene has before it runs.
JNIEXPORT jfloat JNICALL SCENARIO(newPuzzleSceneScaleY)(JNIEnv*, jclass) {
    std::unique_ptr<rs::Scene> scene = Play_Screen::makeScene();
    return scene ? scene->scaleY() : kNoValue;
}

JNIEXPORT jboolean JNICALL SCENARIO(call)(JNIEnv* env, jclass, jstring operation,
                                          jboolean argument) {
    const std::string name = text(env, operation);
    for (const auto& [opName, op] : operations()) {
        if (opName == name) return op(argument != JNI_FALSE) ? JNI_TRUE : JNI_FALSE;
    }
    // The value returned after this is never seen in Java, where the pending exception is raised
    // instead.
    throwJava(env, "java/lang/IllegalArgumentException", "no operation " + name);
    return JNI_FALSE;
}

// The answers are dropped. A count of 0 or less runs nothing, but an unknown name still throws.
JNIEXPORT void JNICALL SCENARIO(repeat)(JNIEnv* env, jclass, jstring operation, jint times) {
    const std::string name = text(env, operation);
    for (const auto& [opName, op] : operations()) {
        if (opName != name) continue;
        for (jint i = 0; i < times; ++i) op(false);
        return;
    }
    throwJava(env, "java/lang/IllegalArgumentException", "no operation " + name);
}

JNIEXPORT jobjectArray JNICALL SCENARIO(takeCalls)(JNIEnv* env, jclass) {
    return stringArray(env, AdCall_Jni::takeCalls());
}

// A JNIEnv belongs to one thread, so the name is read here first and the worker never touches
// `env`. HostMethod is built and destroyed on the worker, and the "()V" signature limits this to
// methods without arguments or result.
JNIEXPORT jboolean JNICALL SCENARIO(callFromNewThread)(JNIEnv* env, jclass, jstring method) {
    const std::string name = text(env, method);
    bool returned = false;
    // The caller waits for the thread, so nothing runs beside the frame loop's thread.
    std::thread worker([&] {
        rs::jni::HostMethod host(name.c_str(), "()V");
        returned = host.found() && host.callVoid();
    });
    // The join also makes the write to `returned` visible here and keeps the captured locals alive
    // while the worker uses them.
    worker.join();
    return returned ? JNI_TRUE : JNI_FALSE;
}

// 0 means that nothing matched, -1 that there is no harness; logLines gives an empty array in that
// second case.
JNIEXPORT jint JNICALL SCENARIO(logCount)(JNIEnv* env, jclass, jstring s) {
    return harness() ? harness()->log().count(text(env, s)) : -1;
}

JNIEXPORT jint JNICALL SCENARIO(logCountExact)(JNIEnv* env, jclass, jstring s) {
    return harness() ? harness()->log().countExact(text(env, s)) : -1;
}

JNIEXPORT jobjectArray JNICALL SCENARIO(logLines)(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    if (harness()) {
        for (const auto& line : harness()->log().lines())
            lines.push_back(line.tag + ": " + line.message);
    }
    return stringArray(env, lines);
}

JNIEXPORT void JNICALL SCENARIO(clearLog)(JNIEnv*, jclass) {
    if (harness()) harness()->log().clear();
}

}  // extern "C"
