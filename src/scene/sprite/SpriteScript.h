// The script class "Sprite": scripts reach a scene's sprites through it
// (world:sprite(name)), by handle, so a sprite deleted while a script holds
// it is an error to use rather than a dangling pointer.
#pragma once

struct lua_State;

namespace kv {

void registerSpriteScript(lua_State* L);

} // namespace kv
