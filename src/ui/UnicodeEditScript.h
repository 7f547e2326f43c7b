// The script class "UnicodeEdit" and its one object, the global
// `unicode_edit`: the text input box as scripts start, end and tune edits.
#pragma once

struct lua_State;

namespace kv {

class UnicodeInputBox;

void registerUnicodeEditScript(lua_State* L, UnicodeInputBox& box);

} // namespace kv
