// The script classes of the 2D layer so far: "Image" (the items) and
// "StillFrame" (the item manager), with the globals `stillframe` and
// `window` (the root item, the whole virtual screen).
#pragma once

#include <lua.hpp>

namespace kv {

class StillFrameCore;

void registerStillFrameScript(lua_State* L, StillFrameCore& core);

} // namespace kv
