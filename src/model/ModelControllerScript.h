// The script class "Controller": a model's controller as scripts drive it
// (object:control()), by the model's handle, so a controller that was
// replaced or whose model is gone is never reached through a stale pointer.
#pragma once

struct lua_State;

namespace kv {

void registerControllerScript(lua_State* L);

} // namespace kv
