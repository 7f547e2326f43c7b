/*
 * Reads settings from the process environment and falls back to the system: homeDirectory turns to
 * the password database, and userDataDirectory builds on homeDirectory. An empty HOME or
 * XDG_DATA_HOME counts as unset, so a blank variable still reaches the fallback.
 */
#include "platform/env/Environment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kv::platform {

std::optional<std::string> environmentVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::string executablePath()
{
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string homeDirectory()
{
    if (auto home = environmentVariable("HOME"); home && !home->empty())
        return *home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string userDataDirectory()
{
    if (auto dataHome = environmentVariable("XDG_DATA_HOME"); dataHome && !dataHome->empty() && (*dataHome)[0] == '/')
        return *dataHome;
    return homeDirectory() + "/.local/share";
}

} // namespace kv::platform
