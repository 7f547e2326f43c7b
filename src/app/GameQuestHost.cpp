/*
 * Answers the quest runtime from the script engine, the debug flags and the current scene's
 * models. Action items go out through one adapter, items_, which actionItems points at the model
 * it has just found. While applyToPlacedModel runs, the placed model answers for its own name
 * ahead of the scene lookup.
 */
#include "app/GameQuestHost.h"

#include "app/GameCommands.h"
#include "app/GameState.h"
#include "core/script/ScriptEngine.h"
#include "model/Model.h"
#include "story/QuestLogic.h"

#include <cstring>

namespace kv {

GameQuestHost::GameQuestHost(ScriptEngine& scripts, const GameProcessState& state, GameCommands& commands)
    : scripts_(scripts), state_(state), commands_(commands)
{
}

bool GameQuestHost::scriptTest(const char* function)
{
    return scripts_.test(function);
}

bool GameQuestHost::scriptRun(const char* function, const char* argument)
{
    return scripts_.run(function, argument);
}

bool GameQuestHost::questLogEnabled() const
{
    return (state_.debugFlags & DEBUG_QUEST_LOG) != 0;
}

QuestActionItems* GameQuestHost::actionItems(const char* model)
{
    Model* found = placed_ && model && std::strcmp(model, placedName_) == 0 ? placed_
                                                                           : commands_.scene_findObject(model, false);
    if (!found)
        return nullptr;
    found->allocateActionItems();
    // One adapter serves every caller, so the pointer handed out describes this model only until
    // the next successful call.
    items_.model = found;
    return &items_;
}

void GameQuestHost::applyToPlacedModel(QuestLogic& quests, Model& model, const char* name)
{
    // Only the pointer to the name is kept, so `name` must stay valid until applyToObject returns.
    placed_ = &model;
    placedName_ = name;
    quests.applyToObject(name);
    placed_ = nullptr;
    placedName_ = nullptr;
}

int32_t GameQuestHost::ModelItems::count() const
{
    return static_cast<int32_t>(model->actionItems.size());
}

const char* GameQuestHost::ModelItems::name(int32_t index) const
{
    return model->actionItems[static_cast<size_t>(index)].name.c_str();
}

void GameQuestHost::ModelItems::setEnabled(int32_t index, bool on)
{
    model->actionItems[static_cast<size_t>(index)].setEnabled(on);
}

} // namespace kv
