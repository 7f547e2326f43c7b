// The script class GameSetup: the options screens' access to the user's
// settings, published as the global `setup`. Every getter and setter works
// on the edited record; `apply` makes it the applied one and writes
// setup.ini. Enumerated video options are seen 1-based, booleans as true and
// false, the brightness on a 0..100 scale, volumes and sensitivities as
// percentages. A setter answers true, or logs why and answers false without
// changing anything.
#pragma once

#include "app/GameSetup.h"

struct lua_State;

namespace kv {

void registerGameSetupScript(lua_State* L, GameSetupPair& setup, const GameSetupParts& parts);

} // namespace kv
