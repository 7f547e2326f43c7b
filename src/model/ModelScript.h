// The script class "Object": scripts reach a scene's models through it
// (world:object(name)), by handle, so a model deleted while a script holds
// it is an error to use rather than a dangling pointer. It carries what the
// scripts need of a model so far: its name, its body animation, whether the
// scene draws it, teleports to waypoints and whether it stands in one of the
// automatic camera's areas.
#pragma once

struct lua_State;

namespace kv {

class ModelScriptHost;

// `host` (kept, may be null) gives the waypoints and the automatic camera.
void registerModelScript(lua_State* L, ModelScriptHost* host = nullptr);

} // namespace kv
