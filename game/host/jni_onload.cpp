// The library-load hooks: the VM calls them when the host loads or unloads the game's library,
// and loading it starts the game.

#include <jni.h>

#include "engine/jni/jni_helper.h"
#include "game/app/app.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    rs::jni::attachToVM(vm, env);
    rowshift_native_entry(env);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) env = nullptr;
    rs::jni::detachFromVM(env);
}
