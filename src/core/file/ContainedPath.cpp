/*
 * Judges a name by its text alone, without touching the file system; the checking variant adds the
 * log line.
 */
#include "core/file/ContainedPath.h"

#include "core/log/Logger.h"

#include <string>

namespace kv {

bool isContainedPath(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return false;
    // "C:x" is relative to a drive's current folder, "C:\x" absolute: both
    // leave the folder.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    // Components are compared whole: "a/../b" splits into "a", ".." and "b" and is refused at the
    // second, while "a..b" passes as one component.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && name[end] != '/' && name[end] != '\\')
            ++end;
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool checkContainedPath(std::string_view name)
{
    if (isContainedPath(name))
        return true;
    // The log takes a C string, so the name is shown up to its first null character.
    const std::string text(name.substr(0, name.find('\0')));
    return logger().error("Refused path [%s]: it leaves its folder", text.c_str());
}

} // namespace kv
