/*
 * Finds and makes the keys of one settings section, with each name cut the same way before lookup,
 * and builds the section's comment text.
 */
#include "core/settings/IniCategory.h"

#include <cstdarg>
#include <cstdio>

namespace kv {

std::string iniName(const std::string& name)
{
    return name.substr(0, IniCategory::MAX_NAME);
}

IniVariable& IniCategory::variable(const std::string& name, bool lockWhenCreated)
{
    // The cut name serves as map key and as the variable's own name, so names that differ only
    // after character 127 share one key.
    const std::string key = iniName(name);
    auto found = variables_.find(key);
    if (found == variables_.end())
        found = variables_.emplace(key, IniVariable(key, lockWhenCreated)).first;
    return found->second;
}

const IniVariable* IniCategory::findVariable(const std::string& name) const
{
    const auto found = variables_.find(iniName(name));
    return found == variables_.end() ? nullptr : &found->second;
}

void IniCategory::setComment(const char* format, ...)
{
    // vsnprintf cuts longer text to 2047 characters and ends it with a null.
    char buffer[2048] = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    comment_ = "\r\n" + commentLines(buffer);
}

} // namespace kv
