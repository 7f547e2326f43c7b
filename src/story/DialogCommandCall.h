// How a dialog's script command text names its Lua call: the text before
// its first space is the function (called with the prefix "dlg_"), the text
// after it the one argument; without a space (or with one in front) the
// whole text is the function and the argument is "nul". Both are cut to 127
// characters.
#pragma once

#include <string>

namespace kv {

struct DialogScriptCall {
    static constexpr const char* FUNCTION_PREFIX = "dlg_";
    static constexpr const char* NO_ARGUMENT = "nul";
    // The label the call is queued under.
    static constexpr const char* EVENT_LABEL = "dialog call";

    std::string function;
    std::string argument;
};

DialogScriptCall splitDialogScriptCall(const std::string& text);

} // namespace kv
