// The script class "Object": scripts reach a scene's models through it
// (world:object(name)), by handle, so a model deleted while a script holds
// it is an error to use rather than a dangling pointer. It carries the
// model's names, its visibility and elements, its animation and voice, its
// placement, links and controller, and its action items.
#pragma once

struct lua_State;

namespace kv {

class ModelScriptHost;

// `host` (kept, may be null) gives what the scene knows: waypoints, the
// automatic camera, sprites and the path grid.
void registerModelScript(lua_State* L, ModelScriptHost* host = nullptr);

} // namespace kv
