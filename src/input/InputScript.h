// The script classes of input, registered in this order when the engine
// starts: "InputButtonValue" and "InputCore" (the global `input`),
// "InputSetup", "InputCursor" and then "InputButton" (InputButtonScript.h).
// Scripts create none of them; they reach the engine's own objects through
// `input`.
#pragma once

struct lua_State;

namespace kv {

class InputCore;

void registerInputCoreScript(lua_State* L, InputCore& input);
void registerInputSetupScript(lua_State* L);
void registerInputCursorScript(lua_State* L);

} // namespace kv
