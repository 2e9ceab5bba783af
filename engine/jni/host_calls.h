#pragma once

// Calls into static methods of the host activity without a JNI header in sight, so the game
// builds the same with and without the JNI helper. Without a VM (the desktop) every lookup
// fails and nothing is called.

namespace rs::jni {

/// One static method of the host activity class (the build's ROWSHIFT_HOST_CLASS), looked up
/// for the calling thread. Holds the local class reference of the lookup and deletes it when it
/// goes out of scope, whatever happened in between.
class HostMethod {
public:
    /// Looks up `name` with the JNI `signature`, e.g. ("showInterstitial", "()V").
    HostMethod(const char* name, const char* signature);
    ~HostMethod();
    HostMethod(const HostMethod&) = delete;
    HostMethod& operator=(const HostMethod&) = delete;

    /// False when there is no VM, no host class or no such method.
    bool found() const { return m_method != nullptr; }

    // Each call returns false when the method was not found or raised a Java exception (which
    // is then described to the log and cleared, so later calls still work).
    bool callVoid();
    bool callVoid(bool argument);
    bool callBool(bool& answer);

private:
    // JNIEnv*, jclass and jmethodID, kept opaque so that this header needs no jni.h. (The
    // desktop fallback never reads them.)
    [[maybe_unused]] void* m_env = nullptr;
    [[maybe_unused]] void* m_class = nullptr;
    void* m_method = nullptr;
    [[maybe_unused]] const char* m_name;
};

}  // namespace rs::jni
