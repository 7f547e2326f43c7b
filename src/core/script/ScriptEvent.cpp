/*
 * Builds, copies and prints a script call held as a list of fixed-size texts, with the function's
 * name as the first entry. Growing or copying the list can fail for lack of memory, and callers
 * learn of it from a false result.
 */
#include "core/script/ScriptEvent.h"

#include <cstring>

namespace kv {

ScriptEvent::ScriptEvent(const char* functionName)
{
    // Only a failed allocation refuses: the event then names no function and
    // is refused when called.
    (void)addArg(listNameView(functionName));
}

bool ScriptEvent::assign(const ScriptEvent& other)
{
    if (this == &other)
        return true;
    // The entries go first because only this step can fail; the label is untouched until it has
    // worked.
    if (!list_.items.assign(other.list_.items))
        return false;
    std::memcpy(list_.name, other.list_.name, sizeof list_.name);
    return true;
}

bool ScriptEvent::addArg(std::string_view text)
{
    // The old count is the index of the entry that the resize adds.
    const int32_t index = list_.items.count();
    if (!list_.items.resize(index + 1))
        return false;
    copyString128(list_.items[index].text, text);
    return true;
}

const char* ScriptEvent::arg(int32_t index) const
{
    return index >= 0 && index < list_.items.count() ? list_.items[index].text : nullptr;
}

std::string ScriptEvent::callText() const
{
    if (argCount() == 0)
        return "NULL";
    std::string text = arg(0);
    text += "(";
    for (int32_t i = 1; i < argCount(); ++i) {
        if (i > 1)
            text += ", ";
        text += "'";
        text += arg(i);
        text += "'";
    }
    return text + ");";
}

} // namespace kv
