// Script classes IntersectionHelper and IntersectionHelperData2D, and the
// engine's helper published as the global intersect. Scripts only reach the
// global helper: its rectangles are handed out by reference.
#pragma once

#include <lua.hpp>

namespace kv {

struct IntersectionHelper;

void registerIntersectionScript(lua_State* L, IntersectionHelper& global);

} // namespace kv
