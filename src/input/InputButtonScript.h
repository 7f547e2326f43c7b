// The script classes of the virtual buttons: "InputButtonValue" (one
// button's two key slots and whether it is down) and "InputButton" (the
// button ids, the event texts, catching a key and the main character's
// stances), reached through `input.button`.
#pragma once

struct lua_State;

namespace kv {

class InputHost;

void registerInputButtonValueScript(lua_State* L);
void registerInputButtonScript(lua_State* L, InputHost* host);

} // namespace kv
