// Host calls where there is never a VM (the desktop, the tests): every lookup fails and nothing
// is called.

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
