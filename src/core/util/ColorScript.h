// Script class "Color" over ARGBColor.
#pragma once

#include <lua.hpp>

namespace kv {

void registerColorScript(lua_State* L);

} // namespace kv
