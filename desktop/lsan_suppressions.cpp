// The sanitizer build's leak check, for the program itself: libdbus keeps its connection
// buffers until the process ends (SDL opens D-Bus with the window), which is not ours to free.
// Tests pass the same list (tests/desktop/lsan.supp) through LSAN_OPTIONS.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
