// The host bridge in the browser: the page plays the host activity. Each host method is a
// function of the same name on the page's host object (page.js says what each one does); a
// method the page does not define is not found, as a missing Java method is on the phone.

#include <emscripten.h>

#include "engine/jni/host_calls.h"

// clang-format off
EM_JS(int, rs_host_has, (const char* name), {
    const host = Module["rowshiftHost"];
    return host && typeof host[UTF8ToString(name)] === "function" ? 1 : 0;
});

// The method's answer as 0 or 1; -1 when it threw (the page's error is logged, as a Java
// exception is described on the phone).
EM_JS(int, rs_host_call, (const char* name, int hasArgument, int argument), {
    const method = UTF8ToString(name);
    try {
        const host = Module["rowshiftHost"];
        const answer = hasArgument ? host[method](argument !== 0) : host[method]();
        return answer ? 1 : 0;
    } catch (e) {
        console.error("E/host: " + method + " failed: " + e);
        return -1;
    }
});
// clang-format on

namespace rs::jni {

namespace {
// Any non-null value marks a found method; the page is asked again at the call.
char g_found;
}  // namespace

HostMethod::HostMethod(const char* name, const char* /*signature*/) : m_name(name) {
    if (rs_host_has(name) != 0) m_method = &g_found;
}

HostMethod::~HostMethod() = default;

bool HostMethod::callVoid() {
    return found() && rs_host_call(m_name, 0, 0) >= 0;
}

bool HostMethod::callVoid(bool argument) {
    return found() && rs_host_call(m_name, 1, argument ? 1 : 0) >= 0;
}

bool HostMethod::callBool(bool& answer) {
    answer = false;
    if (!found()) return false;
    const int result = rs_host_call(m_name, 0, 0);
    if (result < 0) return false;
    answer = result == 1;
    return true;
}

}  // namespace rs::jni
