// The script class "Quest" and the global `quest`: the scripts' view of the
// one quest runtime. Scripts cannot make further instances.
#pragma once

#include <lua.hpp>

namespace kv {

class QuestLogic;

void registerQuestScript(lua_State* L, QuestLogic& quests);

} // namespace kv
