/*
 * Hands the text input box to Lua as a class and one global object. Settings are plain fields that
 * the box reads when it next needs them, while starting and ending an edit go through small
 * lambdas that forward to the box. Nothing is decided here: range checks, logging and the queuing
 * of `onFinish` stay in UnicodeInputBox, so script calls and key presses share the same paths.
 */
#include "ui/UnicodeEditScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameScriptDataItem.h"
#include "ui/UnicodeInputBox.h"

#include <string>

namespace kv {

void registerUnicodeEditScript(lua_State* L, UnicodeInputBox& box)
{
    using Box = UnicodeInputBox;
    using Item = StillFrameScriptDataItem;
    // Fields are bound as member pointers, so a script's write runs no code of the box. That is
    // why `maxLength` is brought into range where it is used, in `show` and `onChar`, and not
    // where it is set.
    bind::ClassBuilder<Box>(L, "UnicodeEdit")
        .classof("UnicodeEdit")
        .field("max_length", &Box::maxLength,
            "The most characters the text may hold; below 0 or above 1023 (-1 at first) it becomes 1023 when the "
            "text is next shown.")
        .field("disable_symbol", &Box::disableSymbol,
            "Characters the player may not type, as a text of single bytes: \" .\" refuses blanks and points.")
        .field("enabled", &Box::enabled, "Whether an edit runs; while it does the box takes the whole keyboard.")
        .field("onFinish", &Box::onFinish,
            "The global function queued, without arguments, when an edit ends, finished or canceled.")
        .field("onValidateText", &Box::onValidateText,
            "A global function asked, without arguments, before an edit finishes: unless it returns true the edit "
            "goes on. Empty (at first) for none.")
        .field("font", &Box::font, "A font name kept for scripts (\"console\" at first); the item's own font shows.")
        .method("edit",
            [](Box& self, Item* item, ScriptVariable* variable) { return self.edit(item, variable, false); },
            "Starts editing the item's text through the Variable: the text starts as the Variable's value, the "
            "Variable holds the text with a \"|\" at the caret while the player types, and the item shows it. "
            "RETURN finishes, Esc cancels. True; true and nothing changes while an edit runs; false (logged) "
            "without an item or a Variable.")
        .method("edit",
            [](Box& self, Item* item, ScriptVariable* variable, bool startEmpty) {
                // Passes the script's choice on; the two-argument form above fixes it to false, so
                // that form begins with the variable's value.
                return self.edit(item, variable, startEmpty);
            },
            "As edit, starting with an empty text when the third argument is true.")
        .method("apply", [](Box& self) { return self.apply(); },
            "Finishes the edit as RETURN does: the text without the caret stays in the Variable and onFinish is "
            "queued; false when onValidateText refuses (the edit goes on) or the item or Variable is gone.")
        .method("cancel", [](Box& self) { return self.cancel(); },
            "Cancels the edit as Esc does: the Variable and the item get back the text the edit started with and "
            "onFinish is queued. Always false.");
    bind::Module(L).global("unicode_edit", box, "The text input box: the one line of text the player types into an "
        "item.");
}

} // namespace kv
