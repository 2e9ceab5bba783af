#pragma once

#include <jni.h>

namespace rs::jni {

/// What a lookup of a static Java method yields. `classRef` is a local reference the caller
/// deletes once it has made its call.
struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass classRef = nullptr;
    jmethodID methodID = nullptr;
};

/// The VM that loaded the library (nullptr on the desktop, where there is none).
JavaVM* javaVM();

/// Remembers `vm` and looks up the host activity class once, keeping it as a global reference:
/// a lookup from a thread the VM did not start would search the wrong class loader. Called by
/// JNI_OnLoad with the loading thread's environment.
void attachToVM(JavaVM* vm, JNIEnv* env);
/// Forgets the VM and drops the global reference (JNI_OnUnload).
void detachFromVM(JNIEnv* env);

/// The calling thread's environment; a thread the VM does not know yet is attached first (and
/// detached when it ends). nullptr without a VM or when attaching fails.
JNIEnv* currentEnv();

/// Finds the static method `name` with JNI signature `signature` of the class at `classPath`
/// ("org/rowshift/app/AppActivity"). For the host activity class the cached global reference is
/// used. False without a VM, or when the class or the method is missing; the Java error such a
/// miss leaves pending is described to the log and cleared.
bool getStaticMethodInfo(StaticMethodInfo& info, const char* classPath, const char* name,
                         const char* signature);

/// If a Java exception is pending: describes it to the log (naming `context`), clears it and
/// returns true. JNI allows almost no call while one is pending, so every call into Java is
/// followed by this.
bool clearPendingException(JNIEnv* env, const char* context);

/// The host activity's class path, as the build sets it.
const char* hostClassPath();

}  // namespace rs::jni
