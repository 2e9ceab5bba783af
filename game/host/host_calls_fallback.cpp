// Host calls for a build without the JNI helper (the desktop): there is never a VM, so every
// lookup fails and nothing is called.
#if !defined(ROWSHIFT_HAS_JNI) && !defined(ROWSHIFT_WEB_HOST)

#include "engine/jni/host_calls.h"

namespace rs::jni {

HostMethod::HostMethod(const char* name, const char* /*signature*/) : m_name(name) {}

HostMethod::~HostMethod() = default;

bool HostMethod::callVoid() {
    return false;
}

bool HostMethod::callVoid(bool /*argument*/) {
    return false;
}

bool HostMethod::callBool(bool& answer) {
    answer = false;
    return false;
}

}  // namespace rs::jni

#endif
