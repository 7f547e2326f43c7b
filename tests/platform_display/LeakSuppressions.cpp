// The sanitizer build's leak check reads these. D-Bus, which SDL's X11
// backend starts, keeps a buffer past its own shutdown.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
