#include "engine/jni/host_calls.h"

#include <string>

#include "engine/jni/jni_helper.h"

namespace rs::jni {
namespace {

JNIEnv* envOf(void* p) {
    return static_cast<JNIEnv*>(p);
}
jclass classOf(void* p) {
    return static_cast<jclass>(p);
}
jmethodID methodOf(void* p) {
    return static_cast<jmethodID>(p);
}

// Clears what the call raised; true when it returned normally.
bool returnedNormally(JNIEnv* env, const char* name) {
    std::string context = std::string(hostClassPath()) + "." + name;
    return !clearPendingException(env, context.c_str());
}

}  // namespace

HostMethod::HostMethod(const char* name, const char* signature) : m_name(name) {
    StaticMethodInfo info;
    if (!getStaticMethodInfo(info, hostClassPath(), name, signature)) return;
    m_env = info.env;
    m_class = info.classRef;
    m_method = info.methodID;
}

HostMethod::~HostMethod() {
    if (m_class) envOf(m_env)->DeleteLocalRef(classOf(m_class));
}

bool HostMethod::callVoid() {
    if (!found()) return false;
    envOf(m_env)->CallStaticVoidMethod(classOf(m_class), methodOf(m_method));
    return returnedNormally(envOf(m_env), m_name);
}

bool HostMethod::callVoid(bool argument) {
    if (!found()) return false;
    const jboolean value = argument ? JNI_TRUE : JNI_FALSE;
    envOf(m_env)->CallStaticVoidMethod(classOf(m_class), methodOf(m_method), value);
    return returnedNormally(envOf(m_env), m_name);
}

bool HostMethod::callBool(bool& answer) {
    answer = false;
    if (!found()) return false;
    const jboolean result =
        envOf(m_env)->CallStaticBooleanMethod(classOf(m_class), methodOf(m_method));
    if (!returnedNormally(envOf(m_env), m_name)) return false;
    answer = result != JNI_FALSE;
    return true;
}

}  // namespace rs::jni
