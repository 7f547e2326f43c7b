// The scripts' class "Light": a light of a scene, held by scripts through
// its repository link, so a script that keeps a light past its scene gets a
// script error, never a dead object.
#pragma once

struct lua_State;

namespace kv {

class ObjectRepository;

void registerLightScript(lua_State* L, ObjectRepository& objects);

} // namespace kv
