// The script class "Object": scripts reach a scene's models through it
// (world:object(name)), by handle, so a model deleted while a script holds
// it is an error to use rather than a dangling pointer. It carries what the
// scripts need of a model so far: its name, its body animation, and whether
// the scene draws it.
#pragma once

struct lua_State;

namespace kv {

void registerModelScript(lua_State* L);

} // namespace kv
