// What the quest runtime asks of the game: the script engine for its calls,
// the quest_log debug bit, and the current scene's models for their action
// items.
#pragma once

#include "story/QuestHost.h"

#include <cstdint>

namespace kv {

class GameCommands;
class Model;
class QuestLogic;
class ScriptEngine;
struct GameProcessState;

class GameQuestHost final : public QuestHost {
public:
    GameQuestHost(ScriptEngine& scripts, const GameProcessState& state, GameCommands& commands);

    bool scriptTest(const char* function) override;
    bool scriptRun(const char* function, const char* argument) override;
    bool questLogEnabled() const override;
    QuestActionItems* actionItems(const char* model) override;

    // A model just placed in a scene gets the current quest's records of
    // `name`; it answers for that name even before its scene is current.
    void applyToPlacedModel(QuestLogic& quests, Model& model, const char* name);

private:
    // One model's items, in the model data's (name) order.
    class ModelItems final : public QuestActionItems {
    public:
        int32_t count() const override;
        const char* name(int32_t index) const override;
        void setEnabled(int32_t index, bool on) override;

        Model* model = nullptr;
    };

    ScriptEngine& scripts_;
    const GameProcessState& state_;
    GameCommands& commands_;
    ModelItems items_;
    Model* placed_ = nullptr;
    const char* placedName_ = nullptr;
};

} // namespace kv
