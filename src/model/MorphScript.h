// The script class "Morph" and its one object, the global `morphs`: the
// lip-sync tracks the game's packages hold, counted from 1.
#pragma once

struct lua_State;

namespace kv {

class MorphDataManager;

// Without a manager the class is known but no `morphs` is set.
void registerMorphScript(lua_State* L, MorphDataManager* morphs);

} // namespace kv
