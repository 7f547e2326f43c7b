// Sets or removes environment variables for one scope and puts back what was
// there before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Null removes the variable.
    ScopedEnvironment& set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
        return *this;
    }

    // A whole game run as its own process: its user folders, its
    // single-instance lock folder, SDL's video driver `videoDriver` (null:
    // the display's own) and no sound device. SDL's video drivers load
    // system libraries whose leaks at exit name no module, so they cannot be
    // suppressed by name: the child's leak check is off, and the engine's own
    // code is leak-checked in-process on the fake window system.
    ScopedEnvironment& gameProcess(const std::string& userData, const std::string& lockFolder, const char* videoDriver)
    {
        return set("XDG_DATA_HOME", userData.c_str())
            .set("XDG_RUNTIME_DIR", lockFolder.c_str())
            .set("SDL_VIDEODRIVER", videoDriver)
            .set("SDL_AUDIODRIVER", "dummy")
            .set("LSAN_OPTIONS", "detect_leaks=0");
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kv::test
