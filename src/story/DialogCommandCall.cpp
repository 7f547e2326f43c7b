// A dialog's script command: "foo bar" calls the Lua function dlg_foo with
// the dialog's full name, its data name and "bar" (and the name of the
// command's object when it has one), after the frame like the dialog's own
// events.
#include "story/DialogCommandCall.h"
#include "story/DialogCommands.h"

#include "core/script/ScriptEvent.h"

namespace kv {

DialogScriptCall splitDialogScriptCall(const std::string& text)
{
    // Both parts live in 128-byte fields.
    constexpr size_t CAPACITY = 127;
    const std::string copy = text.substr(0, CAPACITY);
    DialogScriptCall call;
    const size_t space = copy.find(' ');
    if (space != std::string::npos && space >= 1) {
        call.function = copy.substr(0, space);
        call.argument = copy.substr(space + 1, CAPACITY);
    } else {
        call.function = copy;
        call.argument = DialogScriptCall::NO_ARGUMENT;
    }
    return call;
}

bool DialogCommands::postScriptCall(DialogCommandScope& dialog, const DialogCommand& command, int32_t link)
{
    const DialogScriptCall call = splitDialogScriptCall(command.text);
    ScriptEvent event((DialogScriptCall::FUNCTION_PREFIX + call.function).c_str());
    event.setLabel(DialogScriptCall::EVENT_LABEL);
    bool built = event.addArg(dialog.fullName()) && event.addArg(dialog.dataName()) && event.addArg(call.argument);
    if (built && link != 0) {
        const DialogObjectInfo object = host_.objectInfo(link);
        if (object.exists)
            built = event.addArg(object.name);
    }
    return built && host_.postScriptCall(std::move(event));
}

} // namespace kv
