#include "engine/jni/jni_helper.h"

#include <pthread.h>

#include <cstring>
#include <string>

#include "engine/log.h"

#ifndef ROWSHIFT_HOST_CLASS
#error "ROWSHIFT_HOST_CLASS must name the host activity's class path"
#endif

namespace rs::jni {
namespace {

constexpr const char* kTag = "jni";
constexpr jint kVersion = JNI_VERSION_1_6;

// The process's link to its VM: set once when the library is loaded.
struct VMState {
    JavaVM* vm = nullptr;
    jclass hostClass = nullptr;  // global reference
    pthread_key_t threadKey{};
    bool haveThreadKey = false;
};

VMState& state() {
    static VMState s;
    return s;
}

// Runs when a thread that we attached ends: the VM must not keep a dead thread.
void detachEndingThread(void*) {
    if (JavaVM* vm = state().vm) vm->DetachCurrentThread();
}

std::string describeThrowable(JNIEnv* env, jthrowable thrown) {
    std::string text = "a Java exception";
    jclass throwableClass = env->GetObjectClass(thrown);
    jmethodID toString = throwableClass
                             ? env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;")
                             : nullptr;
    if (toString) {
        auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (description && !env->ExceptionCheck()) {
            if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
                text = chars;
                env->ReleaseStringUTFChars(description, chars);
            }
        }
        if (description) env->DeleteLocalRef(description);
    }
    // Describing must not leave an exception of its own behind.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (throwableClass) env->DeleteLocalRef(throwableClass);
    return text;
}

// A local reference to the class at `classPath`, or nullptr (with the Java error pending).
jclass findClass(JNIEnv* env, const char* classPath) {
    VMState& s = state();
    if (s.hostClass && std::strcmp(classPath, ROWSHIFT_HOST_CLASS) == 0) {
        return static_cast<jclass>(env->NewLocalRef(s.hostClass));
    }
    return env->FindClass(classPath);
}

}  // namespace

const char* hostClassPath() {
    return ROWSHIFT_HOST_CLASS;
}

JavaVM* javaVM() {
    return state().vm;
}

void attachToVM(JavaVM* vm, JNIEnv* env) {
    VMState& s = state();
    s.vm = vm;
    if (!s.haveThreadKey)
        s.haveThreadKey = pthread_key_create(&s.threadKey, detachEndingThread) == 0;
    if (s.hostClass) return;
    jclass local = env->FindClass(ROWSHIFT_HOST_CLASS);
    if (!local) {
        clearPendingException(env, "looking up the host class " ROWSHIFT_HOST_CLASS);
        RS_LOGW(kTag, "host class %s not found: calls to the host do nothing", ROWSHIFT_HOST_CLASS);
        return;
    }
    s.hostClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
}

void detachFromVM(JNIEnv* env) {
    VMState& s = state();
    if (s.hostClass && env) env->DeleteGlobalRef(s.hostClass);
    s.hostClass = nullptr;
    s.vm = nullptr;
}

JNIEnv* currentEnv() {
    VMState& s = state();
    if (!s.vm) return nullptr;
    JNIEnv* env = nullptr;
    jint got = s.vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) {
        RS_LOGE(kTag, "GetEnv failed (%d)", static_cast<int>(got));
        return nullptr;
    }
#if defined(__ANDROID__)
    jint attached = s.vm->AttachCurrentThread(&env, nullptr);
#else
    jint attached = s.vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK || !env) {
        RS_LOGE(kTag, "AttachCurrentThread failed (%d)", static_cast<int>(attached));
        return nullptr;
    }
    if (s.haveThreadKey) pthread_setspecific(s.threadKey, env);
    return env;
}

bool getStaticMethodInfo(StaticMethodInfo& info, const char* classPath, const char* name,
                         const char* signature) {
    info = StaticMethodInfo{};
    if (!classPath || !name || !signature) return false;
    JNIEnv* env = currentEnv();
    if (!env) return false;
    jclass classRef = findClass(env, classPath);
    if (!classRef) {
        clearPendingException(env, classPath);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(classRef, name, signature);
    if (!method) {
        std::string context = std::string(classPath) + "." + name + signature;
        clearPendingException(env, context.c_str());
        env->DeleteLocalRef(classRef);
        return false;
    }
    info.env = env;
    info.classRef = classRef;
    info.methodID = method;
    return true;
}

bool clearPendingException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = thrown ? describeThrowable(env, thrown) : std::string("a Java exception");
    if (thrown) env->DeleteLocalRef(thrown);
    RS_LOGW(kTag, "%s: %s (cleared)", context ? context : "JNI call", text.c_str());
    return true;
}

}  // namespace rs::jni
