// Script class "Blender" over the fade envelope BlenderHeader.
#pragma once

#include <lua.hpp>

namespace kv {

void registerBlenderScript(lua_State* L);

} // namespace kv
